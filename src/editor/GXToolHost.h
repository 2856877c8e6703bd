#pragma once

#include <QKeySequence>
#include <QString>
#include <cstdint>
#include <functional>

class IGXDemoRegistry;
class IGXProgressDisplay;
class QAction;
class QObject;
class QWidget;
class TGXGraphicsDocument;
class TGXGraphicsTool;
class TGXGraphicsView;

// What a tool may ask of the window it works in: the picture being edited, which tool is
// current, the editor's undo, the status bar, a few commands of its own in the window, dialogs
// and messages, and the demonstrations. A tool reaches the window layer through this alone, so
// that it can be built and tested against a host of its own.
class IGXToolHost {
public:
    virtual ~IGXToolHost() = default;

    // The picture being edited and its view; null when none is open.
    virtual TGXGraphicsView* CurrentView() const = 0;
    virtual TGXGraphicsDocument* CurrentDocument() const = 0;

    // The current tool. A locked tool stays current until it is unlocked (a click's search
    // holds it); CanUseTool says whether Tool may work on the current picture now.
    virtual TGXGraphicsTool* CurrentTool() const = 0;
    virtual void SetCurrentTool(TGXGraphicsTool* Tool) = 0;
    virtual bool CanUseTool(const TGXGraphicsTool* Tool) const = 0;
    virtual void LockTools() = 0;
    virtual void UnlockTools() = 0;

    // One step back in the current picture's history. While undo is blocked the window's
    // Undo and Redo commands are unavailable (a tool browsing its own steps takes them back).
    virtual void Undo() = 0;
    virtual void BlockUndo(bool Value) = 0;

    // The status bar: progress of long work (null when there is none) and the size of the
    // picture a tool is making.
    virtual IGXProgressDisplay* Progress() = 0;
    virtual void ShowPictureSize(std::int32_t Width, std::int32_t Height) = 0;

    // A tool's own commands in the window: an entry at the end of the Edit menu (after a
    // separator when asked), and a checkable text button on the main toolbar with the widget
    // that shows it. Null when the window has no such place.
    virtual QAction* AddEditMenuItem(const QString& Caption, const QKeySequence& Key,
                                     bool SeparatorBefore, std::function<void()> Handler) = 0;
    virtual QAction* AddToolbarToggle() = 0;
    virtual QWidget* ToolbarWidget(QAction* Item) const = 0;

    // The window dialogs are shown over.
    virtual QWidget* DialogParent() const = 0;
    // The tool panel made Width pixels wide; the width it has at first.
    static constexpr int kDefaultPanelWidth = 284;
    virtual void RequestPanelWidth(int Width) = 0;
    // A modal message that something failed.
    virtual void ShowError(const QString& Text) = 0;
    // Runs Call once the current event has been handled, unless Owner is gone by then.
    virtual void CallLater(QObject* Owner, std::function<void()> Call) = 0;

    // Whether the picture came from a host program (only some tools are offered then).
    virtual bool PluginMode() const = 0;

    // Where tools make their controls and commands known to demonstrations; null without.
    virtual IGXDemoRegistry* Demonstrations() = 0;
    // Plays the program's demonstration Name (the tool panels' links), unless one is running.
    virtual void PlayDemo(const QString& Name) = 0;
};

#pragma once

// What a demonstration asks of the modules it drives: running script commands, finding the
// screen points the pointer moves to, and recording the user's actions as script lines.
#include "gxl/view/GXNativeScreen.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QObject;
class QWidget;
class TGXCustomProperties;

// Where modules write script lines while a demonstration is being recorded.
class IGXScriptRecorder {
public:
    virtual ~IGXScriptRecorder() = default;
    // Inserts Line at the recording position and moves past it.
    virtual void InsertLine(const QString& Line) = 0;
    // Whether "Message" lines are recorded too, and the text they carry.
    virtual bool RecordMessages() const = 0;
    virtual QString CurrentMessage() const = 0;
};

// The names by which scripts reach a module's controls and commands. Names are compared in
// upper case; the first registered wins.
class IGXDemoRegistry {
public:
    virtual ~IGXDemoRegistry() = default;
    // A control (widget or action) the script's pointer can move to.
    virtual void RegisterComponent(const QString& Name, QObject* Component) = 0;
    virtual void RegisterCommand(const QString& Name, std::function<void()> Proc) = 0;
    // Without an argument the default; with one, whether it is a number other than 0.
    virtual void RegisterBooleanCommand(const QString& Name, bool Default,
                                        std::function<void(bool)> Proc) = 0;
    // With a numeric argument that number, else the default.
    virtual void RegisterIntegerCommand(const QString& Name, std::int32_t Default,
                                        std::function<void(std::int32_t)> Proc) = 0;
    // Commands that can refuse: Proc answers why it did nothing (empty when it ran), and the
    // script stops with that as its error. The integer one takes Default without an argument
    // and refuses an argument that is not a number.
    virtual void RegisterCheckedCommand(const QString& Name, std::function<QString()> Proc) = 0;
    virtual void RegisterCheckedIntegerCommand(const QString& Name, std::int32_t Default,
                                               std::function<QString(std::int32_t)> Proc) = 0;
    // A command that reads its own arguments (numbered from 0). Proc answers whether it took
    // the command; when it did not, the command is looked for further as if the name were not
    // registered.
    virtual void RegisterScriptCommand(const QString& Name,
                                       std::function<bool(const TGXCustomProperties&)> Proc) = 0;
    // One that can fail and takes every line of its name: Proc answers the error the script
    // stops with, a whole sentence given as it is (empty when it ran).
    virtual void
    RegisterCheckedScriptCommand(const QString& Name,
                                 std::function<QString(const TGXCustomProperties&)> Proc) = 0;
    // A target of the pointer that is not one fixed control: Where gives its screen point, or
    // false when it has none now (the target is looked for further).
    virtual void RegisterPoint(const QString& Name, std::function<bool(QPoint&)> Where) = 0;
    // The same for a target that reads the line's arguments: the name is argument 0, its own
    // arguments follow from 1 ("Image, 10, 20").
    virtual void
    RegisterScriptPoint(const QString& Name,
                        std::function<bool(const TGXCustomProperties&, QPoint&)> Where) = 0;
    // The control a target registered with RegisterPoint stands for (a widget, or an action shown
    // by a button, menu or menu bar), or null when it has none now: before a press at the
    // target, the control must be under the pointer.
    virtual void RegisterTargetControl(const QString& Name, std::function<QObject*()> Control) = 0;
    // Where script lines go while a demonstration is being recorded; null when none is.
    virtual IGXScriptRecorder* ActiveRecorder() = 0;
    // Plays the program's demonstration Name (the tool panels' links) when there is one and
    // no demonstration is being played or recorded.
    virtual void PlayDemoWhenIdle(const QString& Name) = 0;
    // A tool's work that goes on while the window takes events (a repair on a thread of its
    // own) holds a played demonstration until it ends: the script's next line waits for it.
    // Holds are counted; as many releases let the run go on.
    virtual void HoldRun(bool /*Hold*/) {}
};

// Screen points of demonstrations (the targets above, the player's pointer) are native pixels
// of the screen (GXNativeScreen.h), device pixels rather than Qt's logical ones: at a scale
// above 1 only they reach every pixel, and a script must be able to hit one picture pixel at
// 100 %.

// Where a script's pointer aims at a control, in native pixels: the middle of it on the screen;
// for a check box or radio button the middle of its box and caption, where it takes clicks.
QPoint GXControlCenter(const QWidget& Control);
// The middle of the button that shows Action on a toolbar; (0, 0) when no toolbar shows it.
QPoint GXToolbarItemCenter(const QAction& Action);
// Whether a click at Native (a screen point as GXControlCenter gives them, and the player's
// device the pointer) lands on Control as the window system stacks the windows: the widget there
// is Control or inside it, or for an action a button that shows it or its item in a menu or menu
// bar.
bool GXControlUnder(const QObject& Control, const QPoint& Native);

/*
 * Declares the tools' host for the program's window. Every override is implemented against a
 * single graphics editor held by reference, so the host has no state of its own.
 */
#pragma once

#include "editor/GXToolHost.h"

class TGXGraphicsEditor;

// The tools' host in the program's window: the graphics editor with its window, tool panel and
// demonstrations.
class TGXEditorToolHost final : public IGXToolHost {
public:
    // Only a reference is kept, so the editor must outlive the host. Copying the host shares the
    // same editor.
    explicit TGXEditorToolHost(TGXGraphicsEditor& Editor) : FEditor(Editor) {}

    TGXGraphicsView* CurrentView() const override;
    TGXGraphicsDocument* CurrentDocument() const override;
    TGXGraphicsTool* CurrentTool() const override;
    void SetCurrentTool(TGXGraphicsTool* Tool) override;
    bool CanUseTool(const TGXGraphicsTool* Tool) const override;
    void LockTools() override;
    void UnlockTools() override;
    void Undo() override;
    void BlockUndo(bool Value) override;
    IGXProgressDisplay* Progress() override;
    void ShowPictureSize(std::int32_t Width, std::int32_t Height) override;
    QAction* AddEditMenuItem(const QString& Caption, const QKeySequence& Key, bool SeparatorBefore,
                             std::function<void()> Handler) override;
    QAction* AddToolbarToggle() override;
    QWidget* ToolbarWidget(QAction* Item) const override;
    QWidget* DialogParent() const override;
    void RequestPanelWidth(int Width) override;
    void ShowError(const QString& Text) override;
    void CallLater(QObject* Owner, std::function<void()> Call) override;
    bool PluginMode() const override;
    IGXDemoRegistry* Demonstrations() override;
    void PlayDemo(const QString& Name) override;

private:
    // This is the host's only field. All queries read the editor live, so results always reflect
    // the editor's current view, document and tool.
    TGXGraphicsEditor& FEditor;
};

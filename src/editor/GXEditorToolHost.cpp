/*
 * Gives the graphics tools their view of the editor, forwarding nearly every call to the editor,
 * its tool list, its status panels or its progress display. Menu items and toolbar toggles are
 * added through the main form, and both return null when there is no main form. Error messages,
 * deferred calls and panel-width requests do nothing when the application or the tool panel is
 * absent. A deferred call is wrapped in a QObject that is a child of its owner and is handed to
 * the application's queue.
 */
#include "editor/GXEditorToolHost.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXStatusPanels.h"
#include "editor/GXToolPanel.h"

#include <QAction>
#include <QToolBar>

namespace {

// A call queued on the application's queue: a child of its owner, so that it goes (and is not
// run) when the owner goes first.
class TLaterCall : public QObject {
public:
    // Passing Owner as the Qt parent ties the wrapper's lifetime to the owner's.
    TLaterCall(QObject* Owner, std::function<void()> Call)
        : QObject(Owner), FCall(std::move(Call)) {}
    // The call is moved into a local, and deletion is requested before it runs. The wrapper is
    // then released once control returns to the event loop, whatever the call does, and the call
    // no longer depends on the wrapper's member.
    void Run() {
        const std::function<void()> call = std::move(FCall);
        deleteLater();
        call();
    }

private:
    std::function<void()> FCall;
};

} // namespace

TGXGraphicsView* TGXEditorToolHost::CurrentView() const {
    return FEditor.CurrentView();
}

TGXGraphicsDocument* TGXEditorToolHost::CurrentDocument() const {
    return FEditor.CurrentGraphicsDocument();
}

TGXGraphicsTool* TGXEditorToolHost::CurrentTool() const {
    return FEditor.Tools().CurrentTool();
}

void TGXEditorToolHost::SetCurrentTool(TGXGraphicsTool* Tool) {
    FEditor.Tools().SetCurrentTool(Tool);
}

bool TGXEditorToolHost::CanUseTool(const TGXGraphicsTool* Tool) const {
    return FEditor.CanUseTool(Tool);
}

void TGXEditorToolHost::LockTools() {
    FEditor.Tools().Lock();
}

void TGXEditorToolHost::UnlockTools() {
    FEditor.Tools().Unlock();
}

void TGXEditorToolHost::Undo() {
    FEditor.Undo();
}

void TGXEditorToolHost::BlockUndo(bool Value) {
    // Setting the flag it already has returns at once, so the undo commands are refreshed only on
    // a real change.
    if (FEditor.UndoBlocked() == Value)
        return;
    FEditor.SetUndoBlocked(Value);
    FEditor.UpdateUndoCommands();
}

IGXProgressDisplay* TGXEditorToolHost::Progress() {
    return &FEditor.ProgressDisplay();
}

void TGXEditorToolHost::ShowPictureSize(std::int32_t Width, std::int32_t Height) {
    FEditor.StatusPanels().SetSize(Width, Height);
}

QAction* TGXEditorToolHost::AddEditMenuItem(const QString& Caption, const QKeySequence& Key,
                                            bool SeparatorBefore, std::function<void()> Handler) {
    // There is no main form here, so callers must check the returned action for null;
    // AddToolbarToggle does the same.
    if (!MainForm)
        return nullptr;
    QMenu* edit = FEditor.EditMenuItem;
    // The separator goes in before the item, so it ends up between the existing entries and the
    // new one.
    if (SeparatorBefore)
        MainForm->AddSeparator(edit, nullptr);
    QAction* item = MainForm->AddMenuItem(Caption, Key, nullptr, edit, -1, {});
    // MainForm is the context object, so the connection is dropped when the main form goes. The
    // checked argument of triggered is ignored.
    QObject::connect(item, &QAction::triggered, MainForm,
                     [Handler = std::move(Handler)] { Handler(); });
    return item;
}

QAction* TGXEditorToolHost::AddToolbarToggle() {
    if (!MainForm)
        return nullptr;
    QAction* item = MainForm->AddToolButton(TGXToolItemKind::TextButton, FEditor.StandardToolbar,
                                            nullptr, nullptr, {}, -1, {});
    // Being checkable lets the button stay pressed, so it shows an on or off state.
    item->setCheckable(true);
    return item;
}

QWidget* TGXEditorToolHost::ToolbarWidget(QAction* Item) const {
    // A null item gives null without touching the toolbar. An action that is not on this toolbar
    // also gives null from Qt.
    return Item ? FEditor.StandardToolbar->widgetForAction(Item) : nullptr;
}

QWidget* TGXEditorToolHost::DialogParent() const {
    return MainForm;
}

void TGXEditorToolHost::RequestPanelWidth(int Width) {
    if (GXToolPanel)
        GXToolPanel->SetPanelWidth(Width);
}

void TGXEditorToolHost::ShowError(const QString& Text) {
    if (GXApplication)
        GXApplication->MessageBox(Text, GXMessageBox::OK | GXMessageBox::IconError);
}

void TGXEditorToolHost::CallLater(QObject* Owner, std::function<void()> Call) {
    // Without an application the call is dropped, and no wrapper is created.
    if (GXApplication)
        GXApplication->QueueCall<&TLaterCall::Run>(new TLaterCall(Owner, std::move(Call)));
}

bool TGXEditorToolHost::PluginMode() const {
    return FEditor.PluginMode();
}

IGXDemoRegistry* TGXEditorToolHost::Demonstrations() {
    return FEditor.Demonstrations();
}

void TGXEditorToolHost::PlayDemo(const QString& Name) {
    // Nothing plays when the editor has no demonstration registry.
    if (IGXDemoRegistry* demonstrations = Demonstrations())
        demonstrations->PlayDemoWhenIdle(Name);
}

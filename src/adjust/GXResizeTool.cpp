#include "adjust/GXResizeTool.h"

#include "adjust/GXResizeFrame.h"
#include "app/GXApplication.h"
#include "demo/GXDemonstration.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXStatusPanels.h"
#include "gxl/core/GXColors.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace {

class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TGXResizeTool::TGXResizeTool() {
    FScriptName = QStringLiteral("Resize");
    AddToolButton(QStringLiteral("Resize"), QKeySequence(Qt::Key_E));
    FResizeFrame = CreateFrame<TGXResizeFrame>();
    TGXResizeFrame& frame = *FResizeFrame;
    connect(frame.WidthEdit, &QSpinBox::valueChanged, this, [this](int Value) {
        if (FShowing)
            return;
        SetNewWidth(Value);
        if (FRecorder)
            FRecorder->InsertLine(QStringLiteral("%1Width %2").arg(FScriptName).arg(Value));
    });
    connect(frame.HeightEdit, &QSpinBox::valueChanged, this, [this](int Value) {
        if (FShowing)
            return;
        SetNewHeight(Value);
        if (FRecorder)
            FRecorder->InsertLine(QStringLiteral("%1Height %2").arg(FScriptName).arg(Value));
    });
    connect(frame.ConstrainProportionsCheckBox, &QCheckBox::toggled, this, [this](bool Checked) {
        SetProportional(Checked);
        Record(QStringLiteral("Proportions"),
               Checked ? QStringLiteral("Proportional") : QStringLiteral("Disproportional"));
    });
    connect(frame.OkButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Perform"), QStringLiteral("Perform"));
        Perform();
    });
    connect(frame.CancelButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
        ResetSize();
    });
    connect(frame.DemoLink, &QToolButton::clicked, this, [] { GXPlayDemo("6"); });
    SetProportional(true);
}

void TGXResizeTool::Record(const QString& Target, const QString& Command) {
    if (!FRecorder)
        return;
    FRecorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Target);
    FRecorder->InsertLine(FScriptName + Command);
}

void TGXResizeTool::PictureSize(std::int32_t& Width, std::int32_t& Height) const {
    const TGXGraphicsEditor* editor = GXGraphicsEditor();
    const TGXGraphicsDocument* document = editor ? editor->CurrentGraphicsDocument() : nullptr;
    Width = document ? std::max(document->GetImageRect().Width(), 1) : 1;
    Height = document ? std::max(document->GetImageRect().Height(), 1) : 1;
}

void TGXResizeTool::ShowSize() {
    FShowing = true;
    FResizeFrame->WidthEdit->setValue(FNewWidth);
    FResizeFrame->HeightEdit->setValue(FNewHeight);
    const QSignalBlocker quiet(FResizeFrame->ConstrainProportionsCheckBox);
    FResizeFrame->ConstrainProportionsCheckBox->setChecked(FProportional);
    FShowing = false;
}

void TGXResizeTool::SetNewWidth(std::int32_t Value) {
    if (Value == FNewWidth)
        return;
    FNewWidth = Value >= 2 ? Value : 1;
    if (FProportional) {
        std::int32_t w = 1, h = 1;
        PictureSize(w, h);
        FNewHeight = std::max(MulDiv(h, FNewWidth, w), 1);
    }
    ShowSize();
}

void TGXResizeTool::SetNewHeight(std::int32_t Value) {
    if (Value == FNewHeight)
        return;
    FNewHeight = Value >= 2 ? Value : 1;
    if (FProportional) {
        std::int32_t w = 1, h = 1;
        PictureSize(w, h);
        FNewWidth = std::max(MulDiv(w, FNewHeight, h), 1);
    }
    ShowSize();
}

void TGXResizeTool::SetProportional(bool Value) {
    if (Value == FProportional)
        return;
    FProportional = Value;
    if (Value) {
        std::int32_t w = 1, h = 1, fittedWidth = 0, fittedHeight = 0;
        PictureSize(w, h);
        if (FitSize(w, h, FNewWidth, FNewHeight, fittedWidth, fittedHeight)) {
            FNewWidth = std::max(fittedWidth, 1);
            FNewHeight = std::max(fittedHeight, 1);
        }
    }
    ShowSize();
}

void TGXResizeTool::ResetSize() {
    std::int32_t w = 1, h = 1;
    PictureSize(w, h);
    SetNewWidth(w);
    SetNewHeight(h);
}

bool TGXResizeTool::SizeChanged() const {
    std::int32_t w = 1, h = 1;
    PictureSize(w, h);
    return FNewWidth != w || FNewHeight != h;
}

void TGXResizeTool::Perform() {
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    TGXGraphicsView* view = editor ? editor->CurrentView() : nullptr;
    if (!view || !SizeChanged())
        return;
    const TBusyCursor busy;
    BeginOperation(*view);
    TGXGraphicsDocument& document = view->Document();
    if (document.AddCommandState(
            TGXResizeCommandState::Create(this, document, FNewWidth, FNewHeight))) {
        if (!document.Resize(FNewWidth, FNewHeight, true))
            document.History().Undo();
    } else if (GXApplication) {
        GXApplication->MessageBox(
            LocalText(1065, "There is not enough memory to resize the picture."),
            GXMessageBox::OK | GXMessageBox::IconError);
    }
    EndOperation();
    ResetSize();
}

void TGXResizeTool::Activate() {
    TGXGraphicsTool::Activate();
    ResetSize();
    ShowSize();
}

void TGXResizeTool::DocumentOpened(TGXGraphicsDocument* Document) {
    TGXGraphicsTool::DocumentOpened(Document);
    ResetSize();
    if (TGXGraphicsEditor* editor = GXGraphicsEditor(); editor && Document)
        editor->StatusPanels().SetSize(Document->GetImageRect().Width(),
                                       Document->GetImageRect().Height());
    ShowSize();
}

void TGXResizeTool::InitTool() {
    TGXDemonstrationModule* demo = GXDemonstration;
    if (!demo)
        return;
    TGXResizeFrame& frame = *FResizeFrame;
    demo->RegisterComponent(QStringLiteral("ResizeWidth"), frame.WidthEdit);
    demo->RegisterComponent(QStringLiteral("ResizeHeight"), frame.HeightEdit);
    demo->RegisterComponent(QStringLiteral("ResizeProportions"),
                            frame.ConstrainProportionsCheckBox);
    demo->RegisterComponent(QStringLiteral("ResizePerform"), frame.OkButton);
    demo->RegisterComponent(QStringLiteral("ResizeCancel"), frame.CancelButton);
    demo->RegisterIntegerCommand(QStringLiteral("ResizeWidth"), 100,
                                 [this](std::int32_t V) { SetNewWidth(V); });
    demo->RegisterIntegerCommand(QStringLiteral("ResizeHeight"), 100,
                                 [this](std::int32_t V) { SetNewHeight(V); });
    demo->RegisterCommand(QStringLiteral("ResizePerform"), [this] { Perform(); });
    demo->RegisterCommand(QStringLiteral("ResizeCancel"), [this] { ResetSize(); });
    demo->RegisterBooleanCommand(QStringLiteral("ResizeProportional"), true,
                                 [this](bool V) { SetProportional(V); });
    demo->RegisterBooleanCommand(QStringLiteral("ResizeDisproportional"), false,
                                 [this](bool V) { SetProportional(V); });
}

void TGXResizeTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    const bool changed = FResizeFrame->FrameEnabled() && SizeChanged();
    FResizeFrame->OkButton->setEnabled(changed);
    FResizeFrame->CancelButton->setEnabled(changed);
}

void TGXResizeTool::Localize() {
    LocalizeButton(108, "Resize");
}

// ---------------------------------------------------------------------------------------------
// TGXResizeCommandState

std::unique_ptr<TGXResizeCommandState> TGXResizeCommandState::Create(TGXGraphicsTool* Tool,
                                                                     TGXGraphicsDocument& Document,
                                                                     std::int32_t Width,
                                                                     std::int32_t Height) {
    std::unique_ptr<TGXResizeCommandState> state(
        new TGXResizeCommandState(Tool, Document.GetImageRect(), Document));
    state->FWidth = Width;
    state->FHeight = Height;
    if (!Document.SavePictures(state->FPictureCopy, &state->FOriginalCopy, &state->FAlphaCopy))
        return nullptr;
    return state;
}

void TGXResizeCommandState::Undo() {
    (void)Document().SetPictures(FPictureCopy, &FOriginalCopy, &FAlphaCopy);
    TGXCustomGraphicsCommandState::Undo();
}

void TGXResizeCommandState::Redo() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    (void)Document().Resize(FWidth, FHeight, true);
    QGuiApplication::restoreOverrideCursor();
    TGXCustomGraphicsCommandState::Redo();
}

std::size_t TGXResizeCommandState::MemorySize() const {
    return std::size_t(FPictureCopy.Stride()) * std::size_t(FPictureCopy.Height()) +
           std::size_t(FOriginalCopy.Stride()) * std::size_t(FOriginalCopy.Height()) +
           FAlphaCopy.MemorySize();
}

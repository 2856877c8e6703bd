#include "adjust/GXRotateTool.h"

#include "adjust/GXRotateFrame.h"
#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/GXPaintBox.h"
#include "demo/GXDemonstration.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsView.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

const char* const kSuffixes[] = {"", "Left", "Right", "Horizontal", "Vertical"};

} // namespace

TGXRotateTool::TGXRotateTool() {
    FScriptName = QStringLiteral("Rotation");
    AddToolButton(QStringLiteral("Right"), QKeySequence(Qt::Key_T));
    FRotateFrame = CreateFrame<TGXRotateFrame>();
    TGXRotateFrame& frame = *FRotateFrame;
    const auto direct = [this](QPushButton* Button, TOperation Operation) {
        connect(Button, &QPushButton::clicked, this, [this, Operation] {
            const QString suffix = QLatin1String(kSuffixes[Operation]);
            Record(suffix, suffix);
            Run(Operation);
        });
    };
    direct(frame.RotateLeftButton, Left);
    direct(frame.RotateRightButton, Right);
    direct(frame.FlipHorizontalButton, Horizontal);
    direct(frame.FlipVerticalButton, Vertical);
    const std::pair<QRadioButton*, const char*> radios[] = {
        {frame.RotateLeftRadioButton, "LeftOption"},
        {frame.RotateRightRadioButton, "RightOption"},
        {frame.FlipHorizontalRadioButton, "HorizontalOption"},
        {frame.FlipVerticalRadioButton, "VerticalOption"}};
    for (const auto& [radio, word] : radios)
        connect(radio, &QRadioButton::toggled, this, [this, radio, word](bool Checked) {
            if (!Checked)
                return;
            FRotateFrame->RotateButton->setText(radio->text());
            const QString option = QLatin1String(word);
            Record(option, option);
            RebuildPreview();
        });
    connect(frame.RotateButton, &QPushButton::clicked, this, [this] {
        Record(QStringLiteral("Perform"), QStringLiteral("Perform"));
        PerformChosen();
    });
    connect(frame.ShowOptions, &QToolButton::clicked, this,
            [this] { SetOptionsShown(!FOptionsShown); });
    connect(frame.DemoLink, &QToolButton::clicked, this, [] { GXPlayDemo("6"); });
    frame.ThumbnailView->SetPaintHandler([this](QPainter& Painter) {
        const QRect box = FRotateFrame->ThumbnailView->rect();
        Painter.drawRect(box.adjusted(0, 0, -1, -1));
        const TGXPixels* pixels = FPreview ? FPreview->GetPixels() : nullptr;
        if (!pixels)
            return;
        const QImage image(pixels->Data(), pixels->Width(), pixels->Height(), pixels->Stride(),
                           QImage::Format_BGR888);
        Painter.drawImage((box.width() - pixels->Width()) / 2,
                          (box.height() - pixels->Height()) / 2, image);
    });

    // The quarter turns and mirrors from the keyboard, whatever tool is current.
    if (TGXGraphicsEditor* editor = GXGraphicsEditor(); editor && MainForm) {
        QMenu* edit = editor->EditMenuItem;
        MainForm->AddSeparator(edit, nullptr);
        const auto item = [&](int Text, const char* Default, QKeySequence Key,
                              const TGXNotifyEvent& Handler) {
            QAction* action =
                MainForm->AddMenuItem(LocalText(Text, Default), Key, nullptr, edit, -1, Handler);
            FMenuItems.push_back({action, Text, Default});
        };
        item(2026, "Rotate &Left", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
             TGXNotifyEvent::Bind<&TGXRotateTool::RotateLeftCommand>(this));
        item(2025, "Rotate &Right", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
             TGXNotifyEvent::Bind<&TGXRotateTool::RotateRightCommand>(this));
        item(2110, "Flip Hori&zontal", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
             TGXNotifyEvent::Bind<&TGXRotateTool::FlipHorizontalCommand>(this));
        item(2109, "Flip Ver&tical", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
             TGXNotifyEvent::Bind<&TGXRotateTool::FlipVerticalCommand>(this));
    }
}

void TGXRotateTool::Record(const QString& Target, const QString& Command) {
    if (!FRecorder)
        return;
    FRecorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Target);
    FRecorder->InsertLine(FScriptName + Command);
}

bool TGXRotateTool::Transform(TGXGraphicsDocument& Document, int Operation) {
    switch (Operation) {
    case Left:
        return Document.RotateLeft();
    case Right:
        return Document.RotateRight();
    case Horizontal:
        return Document.FlipHorizontal();
    case Vertical:
        return Document.FlipVertical();
    default:
        return false;
    }
}

void TGXRotateTool::Run(TOperation Operation) {
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    TGXGraphicsView* view = editor ? editor->CurrentView() : nullptr;
    // Not in a host's window: the host's picture keeps its shape.
    if (!view || !editor->CanUseTool(this) || !Enabled())
        return;
    const TBusyCursor busy;
    BeginOperation(*view);
    FOperation = Operation;
    FTransformed = Transform(view->Document(), Operation);
    if (!FTransformed && GXApplication)
        GXApplication->MessageBox(
            LocalText(1066, "There is not enough memory to turn the picture."),
            GXMessageBox::OK | GXMessageBox::IconError);
    RebuildThumbnail(&view->Document());
    RebuildPreview();
    EndOperation();
}

void TGXRotateTool::Commit() {
    // The step is the operation itself; its pixels are never copied.
    if (FDocument && FTransformed && FOperation != None)
        (void)FDocument->AddCommandState(
            std::make_unique<TGXRotateCommandState>(this, *FDocument, FOperation));
    FTransformed = false;
}

TGXRotateTool::TOperation TGXRotateTool::ChosenOperation() const {
    const TGXRotateFrame& frame = *FRotateFrame;
    if (frame.RotateLeftRadioButton->isChecked())
        return Left;
    if (frame.RotateRightRadioButton->isChecked())
        return Right;
    if (frame.FlipHorizontalRadioButton->isChecked())
        return Horizontal;
    if (frame.FlipVerticalRadioButton->isChecked())
        return Vertical;
    return None;
}

void TGXRotateTool::PerformChosen() {
    if (const TOperation operation = ChosenOperation(); operation != None)
        Run(operation);
    RebuildPreview();
}

void TGXRotateTool::SetOptionsShown(bool Value) {
    FOptionsShown = Value;
    FRotateFrame->SetOptionsShown(Value);
    if (Value)
        RebuildPreview();
    Record(QStringLiteral("Options"),
           Value ? QStringLiteral("ShowOptions") : QStringLiteral("HideOptions"));
}

void TGXRotateTool::RebuildThumbnail(const TGXGraphicsDocument* Document) {
    FThumbnail.reset();
    if (!Document || !FActive || !FRotateFrame->PreviewControl->isVisibleTo(FRotateFrame))
        return;
    const int side = std::min(TGXRotateFrame::kViewWidth, TGXRotateFrame::kViewHeight) - 2;
    FThumbnail = Document->ScaledCopy(side);
}

void TGXRotateTool::RebuildPreview() {
    if (!FActive || !FRotateFrame->PreviewControl->isVisibleTo(FRotateFrame))
        return;
    FPreview.reset();
    if (!FThumbnail) {
        TGXGraphicsEditor* editor = GXGraphicsEditor();
        RebuildThumbnail(editor ? editor->CurrentGraphicsDocument() : nullptr);
    }
    if (FThumbnail) {
        FPreview = FThumbnail->Clone();
        bool done = true;
        if (FPreview)
            switch (ChosenOperation()) {
            case Left:
                done = FPreview->RotateLeft();
                break;
            case Right:
                done = FPreview->RotateRight();
                break;
            case Horizontal:
                done = FPreview->FlipHorizontal();
                break;
            case Vertical:
                done = FPreview->FlipVertical();
                break;
            default:
                break;
            }
        if (!done)
            FPreview.reset();
    }
    FRotateFrame->ThumbnailView->update();
}

void TGXRotateTool::Activate() {
    TGXGraphicsTool::Activate();
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    RebuildThumbnail(editor ? editor->CurrentGraphicsDocument() : nullptr);
    RebuildPreview();
}

void TGXRotateTool::DocumentOpened(TGXGraphicsDocument* Document) {
    RebuildThumbnail(Document);
    TGXGraphicsTool::DocumentOpened(Document);
}

void TGXRotateTool::InitTool() {
    TGXDemonstrationModule* demo = GXDemonstration;
    if (!demo)
        return;
    TGXRotateFrame& frame = *FRotateFrame;
    demo->RegisterComponent(QStringLiteral("RotationView"), frame.ThumbnailView);
    demo->RegisterComponent(QStringLiteral("RotationRightOption"), frame.RotateRightRadioButton);
    demo->RegisterComponent(QStringLiteral("RotationLeftOption"), frame.RotateLeftRadioButton);
    demo->RegisterComponent(QStringLiteral("RotationHorizontalOption"),
                            frame.FlipHorizontalRadioButton);
    demo->RegisterComponent(QStringLiteral("RotationVerticalOption"),
                            frame.FlipVerticalRadioButton);
    demo->RegisterComponent(QStringLiteral("RotationRight"), frame.RotateRightButton);
    demo->RegisterComponent(QStringLiteral("RotationLeft"), frame.RotateLeftButton);
    demo->RegisterComponent(QStringLiteral("RotationHorizontal"), frame.FlipHorizontalButton);
    demo->RegisterComponent(QStringLiteral("RotationVertical"), frame.FlipVerticalButton);
    demo->RegisterComponent(QStringLiteral("RotationPerform"), frame.RotateButton);
    demo->RegisterComponent(QStringLiteral("RotationOptions"), frame.ShowOptions);
    demo->RegisterCommand(QStringLiteral("RotationRightOption"),
                          [this] { FRotateFrame->RotateRightRadioButton->click(); });
    demo->RegisterCommand(QStringLiteral("RotationLeftOption"),
                          [this] { FRotateFrame->RotateLeftRadioButton->click(); });
    demo->RegisterCommand(QStringLiteral("RotationHorizontalOption"),
                          [this] { FRotateFrame->FlipHorizontalRadioButton->click(); });
    demo->RegisterCommand(QStringLiteral("RotationVerticalOption"),
                          [this] { FRotateFrame->FlipVerticalRadioButton->click(); });
    demo->RegisterCommand(QStringLiteral("RotationPerform"),
                          [this] { FRotateFrame->RotateButton->click(); });
    demo->RegisterCommand(QStringLiteral("RotationRight"), [this] { RotateRightNow(); });
    demo->RegisterCommand(QStringLiteral("RotationLeft"), [this] { RotateLeftNow(); });
    demo->RegisterCommand(QStringLiteral("RotationHorizontal"), [this] { FlipHorizontalNow(); });
    demo->RegisterCommand(QStringLiteral("RotationVertical"), [this] { FlipVerticalNow(); });
    demo->RegisterBooleanCommand(QStringLiteral("RotationShowOptions"), true,
                                 [this](bool V) { SetOptionsShown(V); });
    demo->RegisterBooleanCommand(QStringLiteral("RotationHideOptions"), false,
                                 [this](bool V) { SetOptionsShown(V); });
}

void TGXRotateTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    const bool usable = editor && Enabled() && editor->CanUseTool(this);
    for (const TMenuItem& item : FMenuItems) {
        item.Action->setEnabled(usable);
        item.Action->setVisible(Enabled());
    }
}

void TGXRotateTool::Localize() {
    LocalizeButton(2024, "Rotation && Flip");
    for (const TMenuItem& item : FMenuItems)
        item.Action->setText(LocalText(item.Text, item.Default));
}

// ---------------------------------------------------------------------------------------------
// TGXRotateCommandState

TGXRotateCommandState::TGXRotateCommandState(TGXGraphicsTool* Tool, TGXGraphicsDocument& Document,
                                             int Operation)
    : TGXCustomGraphicsCommandState(Tool, Document.GetImageRect(), Document),
      FOperation(Operation) {}

void TGXRotateCommandState::Refresh() {
    if (auto* tool = dynamic_cast<TGXRotateTool*>(Tool())) {
        tool->RebuildThumbnail(&Document());
        tool->RebuildPreview();
    }
}

void TGXRotateCommandState::Undo() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    static const int kInverse[] = {0, TGXRotateTool::Right, TGXRotateTool::Left,
                                   TGXRotateTool::Horizontal, TGXRotateTool::Vertical};
    (void)TGXRotateTool::Transform(Document(), kInverse[FOperation]);
    Refresh();
    QGuiApplication::restoreOverrideCursor();
    TGXCustomGraphicsCommandState::Undo();
}

void TGXRotateCommandState::Redo() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    (void)TGXRotateTool::Transform(Document(), FOperation);
    Refresh();
    QGuiApplication::restoreOverrideCursor();
    TGXCustomGraphicsCommandState::Redo();
}

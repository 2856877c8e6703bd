#include "adjust/GXRotateTool.h"

#include "adjust/GXRotateFrame.h"
#include "app/GXBusyCursor.h"
#include "app/GXLocalText.h"
#include "app/GXPaintBox.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

const TGXGuid TGXRotateTool::kSettingsGuid =
    TGXGuid::FromString("{6A9BBD0E-3B8B-4C2D-86AF-56FF8BCBC638}");

namespace {

enum TValue : std::uint32_t { kOptionsValue = 1, kOperationValue };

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
    connect(frame.DemoLink, &QToolButton::clicked, this, [this] { PlayDemo("6"); });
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
}

void TGXRotateTool::HostGiven() {
    // The quarter turns and mirrors from the keyboard, whatever tool is current.
    const auto item = [this](int Text, const char* Default, QKeySequence Key,
                             std::function<void()> Handler) {
        QAction* action = Host()->AddEditMenuItem(LocalText(Text, Default), Key, FMenuItems.empty(),
                                                  std::move(Handler));
        if (action)
            FMenuItems.push_back({action, Text, Default});
    };
    item(2026, "Rotate &Left", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
         [this] { RotateLeftNow(); });
    item(2025, "Rotate &Right", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
         [this] { RotateRightNow(); });
    item(2110, "Flip Hori&zontal", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H),
         [this] { FlipHorizontalNow(); });
    item(2109, "Flip Ver&tical", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
         [this] { FlipVerticalNow(); });
}

void TGXRotateTool::Record(const QString& Target, const QString& Command) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Target);
    recorder->InsertLine(FScriptName + Command);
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
    IGXToolHost* host = Host();
    TGXGraphicsView* view = CurrentView();
    // Not in a host's window: the host's picture keeps its shape.
    if (!view || !host->CanUseTool(this) || !Enabled())
        return;
    const TGXBusyCursor busy;
    BeginOperation(*view);
    FOperation = Operation;
    FTransformed = Transform(view->Document(), Operation);
    if (!FTransformed)
        host->ShowError(LocalText(1066, "There is not enough memory to turn the picture."));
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

void TGXRotateTool::ChooseOperation(TOperation Operation) {
    const TGXRotateFrame& frame = *FRotateFrame;
    QRadioButton* const radios[] = {nullptr, frame.RotateLeftRadioButton,
                                    frame.RotateRightRadioButton, frame.FlipHorizontalRadioButton,
                                    frame.FlipVerticalRadioButton};
    if (QRadioButton* radio = radios[Operation])
        radio->setChecked(true);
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
        RebuildThumbnail(CurrentDocument());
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
    RebuildThumbnail(CurrentDocument());
    RebuildPreview();
}

void TGXRotateTool::DocumentOpened(TGXGraphicsDocument* Document) {
    RebuildThumbnail(Document);
    TGXGraphicsTool::DocumentOpened(Document);
}

void TGXRotateTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXGraphicsTool::RegisterScriptNames(Names);
    TGXRotateFrame& frame = *FRotateFrame;
    Names.RegisterComponent(QStringLiteral("RotationView"), frame.ThumbnailView);
    Names.RegisterComponent(QStringLiteral("RotationRightOption"), frame.RotateRightRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationLeftOption"), frame.RotateLeftRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationHorizontalOption"),
                            frame.FlipHorizontalRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationVerticalOption"),
                            frame.FlipVerticalRadioButton);
    Names.RegisterComponent(QStringLiteral("RotationRight"), frame.RotateRightButton);
    Names.RegisterComponent(QStringLiteral("RotationLeft"), frame.RotateLeftButton);
    Names.RegisterComponent(QStringLiteral("RotationHorizontal"), frame.FlipHorizontalButton);
    Names.RegisterComponent(QStringLiteral("RotationVertical"), frame.FlipVerticalButton);
    Names.RegisterComponent(QStringLiteral("RotationPerform"), frame.RotateButton);
    Names.RegisterComponent(QStringLiteral("RotationOptions"), frame.ShowOptions);
    Names.RegisterCommand(QStringLiteral("RotationRightOption"),
                          [this] { FRotateFrame->RotateRightRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationLeftOption"),
                          [this] { FRotateFrame->RotateLeftRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationHorizontalOption"),
                          [this] { FRotateFrame->FlipHorizontalRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationVerticalOption"),
                          [this] { FRotateFrame->FlipVerticalRadioButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationPerform"),
                          [this] { FRotateFrame->RotateButton->click(); });
    Names.RegisterCommand(QStringLiteral("RotationRight"), [this] { RotateRightNow(); });
    Names.RegisterCommand(QStringLiteral("RotationLeft"), [this] { RotateLeftNow(); });
    Names.RegisterCommand(QStringLiteral("RotationHorizontal"), [this] { FlipHorizontalNow(); });
    Names.RegisterCommand(QStringLiteral("RotationVertical"), [this] { FlipVerticalNow(); });
    Names.RegisterBooleanCommand(QStringLiteral("RotationShowOptions"), true,
                                 [this](bool V) { SetOptionsShown(V); });
    Names.RegisterBooleanCommand(QStringLiteral("RotationHideOptions"), false,
                                 [this](bool V) { SetOptionsShown(V); });
}

void TGXRotateTool::UpdateControls() {
    TGXGraphicsTool::UpdateControls();
    IGXToolHost* host = Host();
    const bool usable = host && Enabled() && host->CanUseTool(this);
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

void TGXRotateTool::LoadSettings(TGXSDFReader& Reader) {
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    bool shown = FOptionsShown;
    if (Reader.ReadBoolean(kOptionsValue, shown))
        SetOptionsShown(shown);
    std::int32_t operation = None;
    if (Reader.ReadInteger(kOperationValue, operation))
        ChooseOperation(
            static_cast<TOperation>(std::clamp<std::int32_t>(operation, None, Vertical)));
    Reader.LeaveNode();
}

void TGXRotateTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    Writer.WriteBoolean(kOptionsValue, FOptionsShown);
    Writer.WriteInteger(kOperationValue, ChosenOperation());
    Writer.EndNode();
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
    {
        const TGXBusyCursor busy;
        static const int kInverse[] = {0, TGXRotateTool::Right, TGXRotateTool::Left,
                                       TGXRotateTool::Horizontal, TGXRotateTool::Vertical};
        (void)TGXRotateTool::Transform(Document(), kInverse[FOperation]);
        Refresh();
    }
    TGXCustomGraphicsCommandState::Undo();
}

void TGXRotateCommandState::Redo() {
    {
        const TGXBusyCursor busy;
        (void)TGXRotateTool::Transform(Document(), FOperation);
        Refresh();
    }
    TGXCustomGraphicsCommandState::Redo();
}

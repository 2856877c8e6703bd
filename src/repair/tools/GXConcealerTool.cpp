/*
 * Ties the concealer's frame to its settings and paints its colour through the stroke mask. Each
 * setter for mode, Auto and options keeps the state field, the frame's control and a recorded
 * demonstration line together. The script names registered here let a demonstration replay the
 * same setters. BeginDraw may pick the colour from the blurred picture under the brush; each stamp
 * then reaches DrawRect, which paints the colour module's current colour through the stroke-wide
 * mask. LoadSettings and SaveSettings keep these values under node 1 of the settings guid.
 */
#include "repair/tools/GXConcealerTool.h"

#include "adjust/GXColorTool.h"
#include "app/GXLocalText.h"
#include "app/GXPaintBox.h"
#include "gxl/core/GXSDFReader.h"
#include "gxl/core/GXSDFWriter.h"
#include "repair/tools/GXConcealerFrame.h"
#include "repair/tools/GXDrawToolControl.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

// Saved settings are found under this guid, so changing it loses every saved concealer setting.
const TGXGuid TGXConcealerTool::kSettingsGuid =
    TGXGuid::FromString("{7E128D86-2B66-46DA-9BCE-56D27A9A95AF}");

namespace {

// After the brush's own values.
enum TValue : std::uint32_t {
    // Numbers continue after the brush's three values: colour 4, Auto 5, mode 6 and options 7.
    kColorValue = TGXBrushTool::kHardnessValue + 1,
    kAutoColorValue,
    kModeValue,
    kOptionsValue,
};

// The words of the modes in scripts, by mode.
const char* const kModeWords[] = {"NormalMode", "LuminosityMode", "ColorMode"};

} // namespace

TGXConcealerTool::TGXConcealerTool() {
    FMinBrushSize = 1;
    FMaxBrushSize = 50;
    FStrokeMode = TStrokeMode::Drag;
    FScriptName = QStringLiteral("Concealer");
    // The stroke's coverage is the largest of its stamps, never their sum.
    FAccumulateStroke = true;
    AddToolButton(QStringLiteral("Concealer"), QKeySequence(Qt::Key_C));
    FConcealerFrame = CreateFrame<TGXConcealerFrame>();
    TGXConcealerFrame& frame = *FConcealerFrame;
    AttachSizeTrackBar(frame.SizeTrackBar);
    AttachOpacityTrackBar(frame.OpacityTrackBar);
    AttachHardnessTrackBar(frame.HardnessTrackBar);
    AttachPreview(frame.PreviewPaintBox);
    // The swatch reads the colour module's colour each time it paints, so it keeps no copy of its
    // own; without a colour module it is left blank.
    frame.ColorPaintBox->SetPaintHandler([this](QPainter& Painter) {
        if (GXColorModule)
            TGXColorModule::PaintSwatch(Painter, FConcealerFrame->ColorPaintBox->rect(),
                                        GXColorModule->Color());
    });
    connect(frame.ColorPaintBox, &TGXPaintBox::DoubleClicked, this, [this] { ChooseColor(); });
    connect(frame.AutoColorCheckBox, &QCheckBox::toggled, this,
            [this](bool Checked) { SetAutoColor(Checked); });
    // The buttons map to mode numbers in the order of kModeWords: Normal 0, Luminosity 1 and Color
    // 2, which is not the order they stand in the frame.
    connect(frame.NormalModeRadioButton, &QRadioButton::clicked, this,
            [this] { SetConcealerMode(0); });
    connect(frame.ColorModeRadioButton, &QRadioButton::clicked, this,
            [this] { SetConcealerMode(2); });
    connect(frame.LuminosityModeRadioButton, &QRadioButton::clicked, this,
            [this] { SetConcealerMode(1); });
    connect(frame.ShowOptions, &QToolButton::clicked, this,
            [this] { SetOptionsShown(!FOptionsShown); });
    connect(frame.DemoLinks[0], &QToolButton::clicked, this, [this] { PlayDemo("3"); });
    connect(frame.DemoLinks[1], &QToolButton::clicked, this, [this] { PlayDemo("4"); });
    // The frame starts in the layout matching FOptionsShown, false by default, and no line is
    // recorded for it.
    frame.SetOptionsShown(FOptionsShown);
    // A colour change the module reports repaints the swatch.
    if (GXColorModule)
        GXColorModule->SetOnColorChange([this] { FConcealerFrame->ColorPaintBox->update(); });
}

void TGXConcealerTool::Record(const QString& Target, const QString& Command) {
    IGXScriptRecorder* recorder = Recorder();
    if (!recorder)
        return;
    // The pointer first moves to the component registered as the script name plus Target, then the
    // command runs. For mode 1 that is "MouseCurvedMove ConcealerLuminosityMode" followed by
    // "ConcealerLuminosityMode".
    recorder->InsertLine(QStringLiteral("MouseCurvedMove ") + FScriptName + Target);
    recorder->InsertLine(FScriptName + Command);
}

void TGXConcealerTool::SetConcealerMode(std::int32_t Value) {
    // The same mode, or a number outside 0 to 2, changes nothing and records nothing.
    if (Value == FConcealerMode || Value < 0 || Value > 2)
        return;
    FConcealerMode = Value;
    TGXConcealerFrame& frame = *FConcealerFrame;
    QRadioButton* button = Value == 0   ? frame.NormalModeRadioButton
                           : Value == 1 ? frame.LuminosityModeRadioButton
                                        : frame.ColorModeRadioButton;
    // The button is checked from code with its signals blocked, so a mode set from a script or
    // from settings does not come back through the button's handlers.
    const QSignalBlocker quiet(button);
    button->setChecked(true);
    // kModeWords is indexed by the mode number, so its order must match the button mapping in the
    // constructor.
    const QString word = QLatin1String(kModeWords[Value]);
    Record(word, word);
}

void TGXConcealerTool::SetAutoColor(bool Value) {
    if (Value == FAutoColor)
        return;
    FAutoColor = Value;
    // Without the blocker, setChecked would emit toggled and call SetAutoColor again. The equality
    // test would end that call, but the blocker keeps it from starting.
    const QSignalBlocker quiet(FConcealerFrame->AutoColorCheckBox);
    FConcealerFrame->AutoColorCheckBox->setChecked(Value);
    // The pointer target is always the Auto check box; only the command tells which way it went.
    Record(QStringLiteral("AutoColorMode"),
           Value ? QStringLiteral("AutoColorMode") : QStringLiteral("ManualColorMode"));
}

void TGXConcealerTool::SetOptionsShown(bool Value) {
    // There is no equality test here, so showing or hiding again still records a line.
    FOptionsShown = Value;
    FConcealerFrame->SetOptionsShown(Value);
    Record(QStringLiteral("Options"),
           Value ? QStringLiteral("ShowOptions") : QStringLiteral("HideOptions"));
}

void TGXConcealerTool::ChooseColor() {
    IGXScriptRecorder* recorder = Recorder();
    // Only the pointer's move to the swatch is recorded here. If Auto was on and a colour is
    // chosen, SetAutoColor records its own lines.
    if (recorder)
        recorder->InsertLine(QStringLiteral("MouseCurvedMove ConcealerColor"));
    // When SelectColor returns false, Auto stays as it was.
    if (GXColorModule && GXColorModule->SelectColor())
        SetAutoColor(false);
}

bool TGXConcealerTool::BeginDraw(TGXDrawToolControl& Control, Qt::MouseButton Button,
                                 Qt::KeyboardModifiers Shift) {
    // A stroke the base class refuses sets nothing here, not even FPicking.
    if (!TGXCustomBlurBrushTool::BeginDraw(Control, Button, Shift))
        return false;
    // With the right button the stroke only picks: the colour is taken and DrawRect then paints
    // nothing.
    FPicking = Button == Qt::RightButton;
    if ((FPicking || FAutoColor) && GXColorModule) {
        // The colour of the picture around the brush where the stroke starts.
        const auto* control = dynamic_cast<TGXMaskDrawToolControl*>(&Control);
        // Only a mask control reports a brush position; any other control leaves a
        // default-constructed point.
        const TGXPoint at = control ? control->BrushPosition() : TGXPoint{};
        // The blur cache must be ready over the control's bounds before GetBlurredColor can
        // average. If it cannot be prepared, or the point lies outside the before-image, the
        // colour stays as it was and the stroke still goes on.
        if (PrepareBlurCache(Control.GetBounds()) && FBeforeImage &&
            FBeforeImage->GetBounds().Contains(at.X, at.Y))
            GXColorModule->SetColor(GetBlurredColor(at.X, at.Y));
    }
    return true;
}

void TGXConcealerTool::DrawRect(const TGXRect& Rect) {
    // A picking stroke changes nothing: no pixel, no undo step.
    if (FPicking || !FImagePixels || !FBeforeImage) {
        // Clearing FStampChanged tells DrawAt not to mark the area dirty.
        FStampChanged = false;
        return;
    }
    const TBGRPixel colour = GXColorModule ? GXColorModule->Color() : TGXColorModule::kDefaultColor;
    // Since FAccumulateStroke is set, CurrentMask is the stroke mask. The colour goes as 0xRRGGBB,
    // so R 0x12, G 0x34 and B 0x56 give 0x123456. The mode number is cast straight to
    // TGXPaintMode, so renumbering the modes changes what is painted.
    GXPaintColorThroughMask(CurrentMask(), *FBeforeImage, static_cast<TGXPaintMode>(FConcealerMode),
                            std::uint32_t(colour.R) << 16 | std::uint32_t(colour.G) << 8 | colour.B,
                            Rect, *FImagePixels);
}

void TGXConcealerTool::RegisterScriptNames(IGXDemoRegistry& Names) {
    TGXCustomBlurBrushTool::RegisterScriptNames(Names);
    TGXConcealerFrame& frame = *FConcealerFrame;
    // Components and commands use the names Record builds from the script name and its words, so
    // recorded pointer moves and commands find these entries on replay.
    Names.RegisterComponent(QStringLiteral("ConcealerNormalMode"), frame.NormalModeRadioButton);
    Names.RegisterComponent(QStringLiteral("ConcealerColorMode"), frame.ColorModeRadioButton);
    Names.RegisterComponent(QStringLiteral("ConcealerLuminosityMode"),
                            frame.LuminosityModeRadioButton);
    Names.RegisterComponent(QStringLiteral("ConcealerAutoColorMode"), frame.AutoColorCheckBox);
    Names.RegisterComponent(QStringLiteral("ConcealerColor"), frame.ColorPaintBox);
    Names.RegisterComponent(QStringLiteral("ConcealerOptions"), frame.ShowOptions);
    // Same mode numbers as the buttons: Color is 2 and Luminosity is 1.
    Names.RegisterCommand(QStringLiteral("ConcealerNormalMode"), [this] { SetConcealerMode(0); });
    Names.RegisterCommand(QStringLiteral("ConcealerColorMode"), [this] { SetConcealerMode(2); });
    Names.RegisterCommand(QStringLiteral("ConcealerLuminosityMode"),
                          [this] { SetConcealerMode(1); });
    Names.RegisterCommand(QStringLiteral("ConcealerAutoColorMode"), [this] { SetAutoColor(true); });
    Names.RegisterCommand(QStringLiteral("ConcealerManualColorMode"),
                          [this] { SetAutoColor(false); });
    Names.RegisterCommand(QStringLiteral("ConcealerShowOptions"),
                          [this] { SetOptionsShown(true); });
    Names.RegisterCommand(QStringLiteral("ConcealerHideOptions"),
                          [this] { SetOptionsShown(false); });
}

void TGXConcealerTool::UpdateControls() {
    TGXCustomBlurBrushTool::UpdateControls();
    // The base updates first, then the frame shows the current size, opacity and hardness.
    FConcealerFrame->ShowValues(FBrushSize, FOpacity, FHardness);
}

void TGXConcealerTool::Localize() {
    LocalizeButton(2004, "Concealer");
}

void TGXConcealerTool::LoadSettings(TGXSDFReader& Reader) {
    // Without node 1 under this guid nothing is read, and the current settings stay.
    if (!Reader.EnterNode(1, kSettingsGuid))
        return;
    // These setters run as if the user had changed them, so each moves its control and records a
    // line while a demonstration is being made.
    ReadBrushSettings(Reader);
    std::int32_t value = 0;
    if (Reader.ReadInteger(kColorValue, value) && GXColorModule)
        GXColorModule->SetColor({std::uint8_t(value & 0xFF), std::uint8_t(value >> 8 & 0xFF),
                                 std::uint8_t(value >> 16 & 0xFF)});
    if (Reader.ReadInteger(kAutoColorValue, value))
        SetAutoColor(value != 0);
    if (Reader.ReadInteger(kModeValue, value))
        SetConcealerMode(std::clamp(value, std::int32_t{0}, std::int32_t{2}));
    if (Reader.ReadInteger(kOptionsValue, value))
        SetOptionsShown(value != 0);
    // Leaving pairs with the successful EnterNode; the early return above leaves no node open.
    Reader.LeaveNode();
}

void TGXConcealerTool::SaveSettings(TGXSDFWriter& Writer) {
    Writer.BeginNode(1, kSettingsGuid);
    WriteBrushSettings(Writer);
    const TBGRPixel colour = GXColorModule ? GXColorModule->Color() : TGXColorModule::kDefaultColor;
    // The colour is packed as 0xRRGGBB, the same way DrawRect passes it.
    Writer.WriteInteger(kColorValue, std::int32_t(colour.R) << 16 | std::int32_t(colour.G) << 8 |
                                         std::int32_t(colour.B));
    Writer.WriteInteger(kAutoColorValue, FAutoColor ? 1 : 0);
    // The mode is saved as its number, 0 to 2.
    Writer.WriteInteger(kModeValue, FConcealerMode);
    Writer.WriteInteger(kOptionsValue, FOptionsShown ? 1 : 0);
    Writer.EndNode();
}

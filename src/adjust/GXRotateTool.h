#pragma once

#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXBitmap.h"
#include "gxl/core/GXGuid.h"

#include <memory>
#include <vector>

class TGXRotateFrame;
class TGXRotateToolControl;

// Rotation and flip: quarter turns to the left or right and mirrors, exact (no resampling), of
// the picture and its original; each one undo step whose undo is the inverse operation. The
// panel turns at once, or (with the options) shows a preview of the operation chosen.
// Straightening turns by a small angle (typed, slid, or from a line drawn along the horizon)
// with the Lanczos kernel, shown turned on the view with a grid until it is carried out; the
// picture is then cut to the largest upright rectangle inside it, or keeps its canvas with the
// corners filled by the repair engine. One undo step, which puts the pictures back as they were.
class TGXRotateTool : public TGXGraphicsTool {
    Q_OBJECT

public:
    enum TOperation : std::uint8_t { None = 0, Left = 1, Right = 2, Horizontal = 3, Vertical = 4 };
    static const TGXGuid kSettingsGuid;

    TGXRotateTool();

    void RotateLeftNow() { Run(Left); }
    void RotateRightNow() { Run(Right); }
    void FlipHorizontalNow() { Run(Horizontal); }
    void FlipVerticalNow() { Run(Vertical); }
    // The operation of the checked radio button (the options face).
    TOperation ChosenOperation() const;
    // Checks the radio button of Operation (None: nothing changes).
    void ChooseOperation(TOperation Operation);
    void PerformChosen();
    void SetOptionsShown(bool Value);
    bool OptionsShown() const { return FOptionsShown; }

    // The picture scaled down for the preview, and that with the chosen operation applied.
    void RebuildThumbnail(const TGXGraphicsDocument* Document);
    void RebuildPreview();
    const TGXLTBitmap* Thumbnail() const { return FThumbnail.get(); }
    const TGXLTBitmap* Preview() const { return FPreview.get(); }
    TGXRotateFrame* RotateFrame() const { return FRotateFrame; }

    // Carries out Operation on Document's pictures (also for undo and redo).
    static bool Transform(TGXGraphicsDocument& Document, int Operation);

    // The straightening angle (clamped to ±45 degrees) and whether the canvas is kept.
    double Angle() const { return FAngle; }
    void SetAngle(double Degrees);
    bool FillCorners() const { return FFillCorners; }
    void SetFillCorners(bool Value);
    // Whether the cut keeps the picture's proportions rather than the largest area.
    bool KeepProportions() const { return FKeepProportions; }
    void SetKeepProportions(bool Value);
    // Whether a drag on the view draws the line to level instead.
    bool HorizonMode() const { return FHorizonMode; }
    void SetHorizonMode(bool Value);
    // The line drawn from From to To (image coordinates): the angle that levels it.
    void LevelLine(double X1, double Y1, double X2, double Y2);
    // Straightens the current picture by Angle as one undo step; the angle goes back to 0.
    void StraightenNow();
    // How a straightening ends: cut to the largest upright rectangle, cut keeping the picture's
    // proportions, or on the canvas with the corners filled.
    enum class TStraightenFit : std::uint8_t { Largest, Proportional, Fill };
    TStraightenFit Fit() const;
    // The size a Width × Height picture has when straightened by Degrees so.
    static void StraightenedSize(std::int32_t Width, std::int32_t Height, double Degrees,
                                 TStraightenFit Fit, std::int32_t& NewWidth,
                                 std::int32_t& NewHeight);
    // Document's pictures turned by Degrees and fitted so (with Fill, Unfilled counts the corner
    // areas left black). False, nothing changed, without memory.
    static bool Straighten(TGXGraphicsDocument& Document, double Degrees, TStraightenFit Fit,
                           int* Unfilled = nullptr);

    void Commit() override;
    // The views' turned pictures are made again.
    void AreaChanged(TGXGraphicsDocument* Document, TGXGraphicsTool* Tool,
                     const TGXRect& Rect) override;
    void Activate() override;
    void DocumentOpened(TGXGraphicsDocument* Document) override;
    void Localize() override;
    void UpdateControls() override;
    // Whether the options show, and the operation chosen there.
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;

protected:
    // The Edit menu's turns and mirrors.
    void HostGiven() override;
    // Besides the tool's: the preview, the four operations' options and buttons, Perform and
    // the options' visibility.
    void RegisterScriptNames(IGXDemoRegistry& Names) override;

private:
    void Run(TOperation Operation);
    void Record(const QString& Target, const QString& Command);
    void ShowAngle();
    void RefreshViews();

    struct TMenuItem {
        QAction* Action;
        int Text;
        const char* Default;
    };

    TGXRotateFrame* FRotateFrame = nullptr;
    std::vector<TMenuItem> FMenuItems;
    TOperation FOperation = None;
    bool FOptionsShown = false;
    bool FTransformed = false;
    std::unique_ptr<TGXLTBitmap> FThumbnail;
    std::unique_ptr<TGXLTBitmap> FPreview;
    double FAngle = 0;
    bool FFillCorners = false;
    bool FKeepProportions = false;
    bool FHorizonMode = false;
    bool FShowingAngle = false;
};

// The straightening on one view: the picture shown turned with a grid, and the line drawn along
// the horizon.
class TGXRotateToolControl : public TGXGraphicsToolControl {
public:
    TGXRotateToolControl(TGXGraphicsTool& Tool, TGXGraphicsView& View);

    void Activate() override;
    void Deactivate() override;
    bool MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                   const TGXPoint& Point) override;
    bool MouseMove(Qt::KeyboardModifiers Shift, const TGXPoint& Point) override;
    bool MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                 const TGXPoint& Point) override;
    bool GetCursor(Qt::KeyboardModifiers Shift, const TGXPoint& Point,
                   Qt::CursorShape& Cursor) override;
    TGXRect GetOverlayRect(const TGXMapMode& MapMode) const override;
    void PaintOverlay(TGXViewCanvas& Canvas) override;
    void Refresh();
    // The picture changed: the turned one is made again.
    void ForgetPicture();

private:
    TGXRotateTool& RotateTool() const { return static_cast<TGXRotateTool&>(Tool()); }

    bool FDrawing = false;
    TGXPoint FFrom;
    TGXPoint FTo;
    // The picture at about the view's scale and what it was made of, and that turned.
    std::unique_ptr<TGXLTBitmap> FScaled;
    const TGXGraphicsDocument* FScaledDocument = nullptr;
    TGXRect FScaledRect;
    TGXPixelBuffer FTurned;
    double FTurnedAngle = 0;
};

// The undo step of a straightening: the pictures as they were; redo turns them again.
class TGXStraightenCommandState : public TGXCustomGraphicsCommandState {
public:
    // Null when the copies can't get their memory.
    static std::unique_ptr<TGXStraightenCommandState> Create(TGXGraphicsTool* Tool,
                                                             TGXGraphicsDocument& Document,
                                                             double Degrees,
                                                             TGXRotateTool::TStraightenFit Fit);
    void Undo() override;
    void Redo() override;
    std::size_t MemorySize() const override;

private:
    using TGXCustomGraphicsCommandState::TGXCustomGraphicsCommandState;

    double FDegrees = 0;
    TGXRotateTool::TStraightenFit FFit = TGXRotateTool::TStraightenFit::Largest;
    TGXPixelBuffer FPictureCopy;
    TGXPixelBuffer FOriginalCopy;
    TGXAlphaPlane FAlphaCopy;
};

// The undo step of a turn or mirror: only which one it was.
class TGXRotateCommandState : public TGXCustomGraphicsCommandState {
public:
    TGXRotateCommandState(TGXGraphicsTool* Tool, TGXGraphicsDocument& Document, int Operation);
    void Undo() override;
    void Redo() override;

private:
    void Refresh();
    int FOperation;
};

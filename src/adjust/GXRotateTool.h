#pragma once

#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsTool.h"
#include "gxl/core/GXBitmap.h"
#include "gxl/core/GXGuid.h"

#include <memory>
#include <vector>

class TGXRotateFrame;

// Rotation and flip: quarter turns to the left or right and mirrors, exact (no resampling), of
// the picture and its original; each one undo step whose undo is the inverse operation. The
// panel turns at once, or (with the options) shows a preview of the operation chosen.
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

    void Commit() override;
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

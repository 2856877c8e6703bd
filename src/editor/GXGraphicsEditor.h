#pragma once

#include "editor/GXEditor.h"
#include "editor/GXGraphicsFormats.h"
#include "gxl/GXColors.h"
#include "gxl/GXTypes.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class TGXGraphicsDocument;
class TGXGraphicsTool;
class TGXGraphicsView;
class TGXScannerList;

// One zoom step: view pixels per image pixel as a fraction.
struct TGXZoomStep {
    std::int32_t Numerator;
    std::int32_t Denominator;
};

// The 21 steps from 1/16 to 16/1, ascending.
inline constexpr TGXZoomStep GXZoomSteps[] = {
    {1, 16}, {1, 12}, {1, 8}, {1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2},  {3, 4}, {1, 1},
    {3, 2},  {2, 1},  {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {12, 1}, {16, 1}};

// The step Zoom In goes to from the zoom ViewportExt / WindowExt, and the one Zoom Out goes to.
TGXZoomStep GXNextZoomIn(std::int32_t ViewportExt, std::int32_t WindowExt);
TGXZoomStep GXNextZoomOut(std::int32_t ViewportExt, std::int32_t WindowExt);
// The zoom (viewport and window extents) at which a picture fits a view exactly.
TGXZoomStep GXBestFitZoom(std::int32_t ViewWidth, std::int32_t ViewHeight, std::int32_t ImageWidth,
                          std::int32_t ImageHeight);
// Whether a file name ends in one of the picture extensions the folder browser steps through.
bool GXIsBrowsablePicture(const QString& FileName);
// Compares names as people read them: runs of digits by their value, letters ignoring case.
int GXCompareNaturally(const QString& A, const QString& B);
// The pictures of a folder in the order a file manager shows them: names compared naturally
// (2 before 10), ignoring case, ties by the exact name.
QStringList GXListFolderPictures(const QString& Folder);

// The module that edits photographs: zoom, stepping through the pictures of a folder, the
// status bar fields, scanning, plug-in mode for host programs, the current tool, and the
// demonstration commands of the picture area.
class TGXGraphicsEditor : public TGXEditor {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXGraphicsEditor();
    ~TGXGraphicsEditor() override;

    QAction* ZoomInMenuItem = nullptr;
    QAction* ZoomOutMenuItem = nullptr;
    QAction* ActualSizeMenuItem = nullptr;
    QAction* ScaleToBestFitMenuItem = nullptr;
    QAction* ZoomMenuSeparator = nullptr;
    QAction* ZoomToolbarSeparator = nullptr;
    QAction* ZoomInButton = nullptr;
    QAction* ZoomOutButton = nullptr;
    QAction* ActualSizeButton = nullptr;
    QAction* ScaleToBestFitButton = nullptr;
    QMenu* ImportSubmenu = nullptr;
    QAction* CloseMenuSeperator = nullptr;
    QLabel* XStatusPanel = nullptr;
    QLabel* YStatusPanel = nullptr;
    QLabel* WStatusPanel = nullptr;
    QLabel* HStatusPanel = nullptr;
    QLabel* RStatusPanel = nullptr;
    QLabel* GStatusPanel = nullptr;
    QLabel* BStatusPanel = nullptr;
    QAction* PrevImageButton = nullptr;
    QAction* NextImageButton = nullptr;
    QAction* OkButton = nullptr;
    QAction* CancelButton = nullptr;

    // Where demonstration scripts find their pictures.
    QString FImageFolder;

    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;
    void UpdateControls() override;

    TGXDocumentFormats* GetFormats() override { return &FFormats; }
    TGXGraphicsFormats& GraphicsFormats() { return FFormats; }
    std::unique_ptr<TGXDocument> CreateDocument() override;
    bool CreateView(TGXDocument* Document, QWidget*& View) override;
    bool OpenFile(const QString& FileName, TGXDocument*& Document, bool AddToRecent) override;
    bool CanUndo() override;
    bool CanRedo() override;
    void Undo() override;
    void Redo() override;
    void ActivateDocument(TGXDocument* Document) override;
    void UpdateCaption() override;
    void AddToRecentFiles(TGXDocument* Document) override;
    int AskSaveChanges(const QString& Name) override;
    bool SaveAs(TGXDocument* Document) override;
    void EnterPluginMode(bool Value) override;
    void ExecuteCommand(IGXScriptRecorder* Playback, const QString& Name, bool& Handled,
                        TGXDemoScriptAction* Action, const TGXCustomProperties& Params) override;
    void GetControlPoint(IGXScriptRecorder* Playback, const TGXCustomProperties& Params,
                         bool& Found, QPoint& Point) override;

    // Zoom of the current view.
    void SetZoom(TGXGraphicsView* View, std::int32_t Numerator, std::int32_t Denominator);
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void BestFit();
    // 100 % when the picture fits, else the best fit; waits for the view's first real size.
    void FitToView(TGXGraphicsView* View);
    // Grows the main window so that the view is at least Width × Height, within the screen.
    void EnsureViewSize(std::int32_t Width, std::int32_t Height);

    void ListFolder(const QString& FileName);
    void PrevImage();
    void NextImage();
    const QStringList& FolderFiles() const { return FFolderFiles; }
    std::int32_t FolderIndex() const { return FFolderIndex; }

    // The current-tool registry.
    void SetCurrentTool(TGXGraphicsTool* Tool);
    bool CanUseTool(TGXGraphicsTool* Tool) const;
    void LockTool() { FToolLocked = true; }
    void UnlockTool() { FToolLocked = false; }
    TGXGraphicsTool* CurrentTool() const { return FCurrentTool; }
    TGXGraphicsTool* PreviousTool() const { return FPreviousTool; }

    void SetSizeStatus(std::int32_t Width, std::int32_t Height);
    void SetPointerStatus(const TGXPoint& Point, const TBGRPixel& Color);
    TGXGraphicsView* CurrentView() const;
    TGXGraphicsDocument* CurrentGraphicsDocument() const;
    void OpenDroppedFile(const QString& FileName);

    // Plug-in mode: OK writes the picture back and closes; Cancel closes leaving the file.
    void PluginOK(QObject* Sender);
    void PluginCancel(QObject* Sender);

    // Scans from the device Name into a new untitled document; false when cancelled or failed.
    bool ImportFromScanner(const std::string& DeviceName);
    TGXScannerList& Scanners() { return *FScanners; }

    // The file a host program names may be an exchange file, which enters plug-in mode.
    void OpenCommandLineFile(const QStringList& Arguments) override;
    // In plug-in mode a failed save is a failed write-back to the host.
    void ReportSaveFailure(const QString& FileName) override;

private:
    void ZoomInCommand(QObject*) { ZoomIn(); }
    void ZoomOutCommand(QObject*) { ZoomOut(); }
    void ActualSizeCommand(QObject*) { ActualSize(); }
    void BestFitCommand(QObject*) { BestFit(); }
    void PrevImageCommand(QObject*) { PrevImage(); }
    void NextImageCommand(QObject*) { NextImage(); }
    void ScannerClick(QObject* Sender);
    void RebuildImportSubmenu();
    void RecordZoom(const QString& Name, const QString& Message);
    // Writes the plug-in picture back; false (with the error shown) when that failed.
    bool WriteBack(TGXDocument* Document);
    void EndCurrentOperation();
    static QPoint ScreenCentre(QAction* Action);

    TGXGraphicsFormats FFormats;
    bool FToolLocked = false;
    TGXGraphicsTool* FCurrentTool = nullptr;
    TGXGraphicsTool* FPreviousTool = nullptr;
    QStringList FFolderFiles;
    std::int32_t FFolderIndex = -1;
    std::unique_ptr<TGXScannerList> FScanners;
};

// The program's graphics editor, or null.
TGXGraphicsEditor* GXGraphicsEditor();

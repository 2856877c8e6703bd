#pragma once

#include "editor/GXEditor.h"
#include "editor/GXFolderBrowser.h"
#include "editor/GXGraphicsFormats.h"
#include "editor/GXToolManager.h"

#include <QPointer>
#include <memory>

class IGXToolHost;
class TGXGraphicsDocument;
class TGXGraphicsTool;
class TGXScrollTool;
class TGXGraphicsView;
class TGXScannerList;
class TGXScannerMenu;
class TGXStatusPanels;
class TGXStatusProgress;
class TGXZoomCommands;

// The module that edits photographs: opening and saving them, stepping through the pictures of
// a folder, the status bar fields, scanning, plug-in mode for host programs and the current
// tool; the zoom of its view is a part of its own (Zoom).
class TGXGraphicsEditor : public TGXEditor {
    Q_OBJECT

public:
    static const TGXGuid kSettingsGuid;

    TGXGraphicsEditor();
    ~TGXGraphicsEditor() override;

    QMenu* ImportSubmenu = nullptr;
    QAction* CloseMenuSeparator = nullptr;
    QAction* PrevImageButton = nullptr;
    QAction* NextImageButton = nullptr;
    QAction* OkButton = nullptr;
    QAction* CancelButton = nullptr;

    // The hand tool, held at hand by the space bar.
    TGXScrollTool* ScrollTool() const { return FScrollTool; }
    // Where demonstration scripts find their pictures.
    const QString& ImageFolder() const { return FImageFolder; }
    void SetImageFolder(const QString& Folder) { FImageFolder = Folder; }

    void Localize() override;
    void LoadSettings(TGXSDFReader& Reader) override;
    void SaveSettings(TGXSDFWriter& Writer) override;
    void UpdateControls() override;

    TGXDocumentFormats* GetFormats() override { return &FFormats; }
    TGXGraphicsFormats& GraphicsFormats() { return FFormats; }
    std::unique_ptr<TGXDocument> CreateDocument() override;
    bool CreateView(TGXDocument* Document, QWidget*& View) override;
    bool OpenFile(const QString& FileName, TGXDocument*& Document, bool AddToRecent) override;
    // Saves the current picture as FileName in the format its extension names, without a
    // question or a message (JPEG at the quality last chosen); false with the reason when it
    // can't, which the caller reports. Note (when given) tells in one line of English what the
    // file could not keep, or is empty.
    bool SaveCurrentAs(const QString& FileName, QString& Reason, QString* Note = nullptr);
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

    // The zoom of the view: its commands, the wheel's steps and the fits.
    TGXZoomCommands& Zoom() { return *FZoom; }

    // The pictures of the open file's folder.
    void PrevImage();
    void NextImage();
    TGXFolderBrowser& Folder() { return FFolder; }

    // The current tool; CanUseTool asks it about the current document.
    TGXToolManager& Tools() { return FTools; }
    bool CanUseTool(const TGXGraphicsTool* Tool) const;
    // What the tools may ask of the window, handed to each tool as it is set up.
    IGXToolHost& ToolHost() { return *FToolHost; }

    TGXStatusPanels& StatusPanels() { return *FStatus; }
    // The progress bar of the status bar, for long work of the tools.
    IGXProgressDisplay& ProgressDisplay();
    TGXGraphicsView* CurrentView() const;
    TGXGraphicsDocument* CurrentGraphicsDocument() const;
    void OpenDroppedFile(const QString& FileName);

    // Plug-in mode: OK writes the picture back and closes; Cancel closes leaving the file.
    void PluginOK(QObject* Sender);
    void PluginCancel(QObject* Sender);

    // Scans from the device Name into a new untitled document; false when cancelled or failed.
    bool ImportFromScanner(const std::string& DeviceName);
    TGXScannerList& Scanners();

    // The file a host program names may be an exchange file, which enters plug-in mode.
    void OpenCommandLineFile(const QStringList& Arguments) override;
    // In plug-in mode a failed save is a failed write-back to the host.
    void ReportSaveFailure(const QString& FileName) override;

private:
    void PrevImageCommand(QObject*) { PrevImage(); }
    void NextImageCommand(QObject*) { NextImage(); }
    // Writes the plug-in picture back; false (with the error shown) when that failed.
    bool WriteBack(TGXDocument* Document);
    void EndCurrentOperation();

    QString FImageFolder;
    TGXGraphicsFormats FFormats;
    bool FSaveFailuresShown = true; // off while SaveCurrentAs hands the reason to its caller
    TGXToolManager FTools;
    TGXFolderBrowser FFolder;
    std::unique_ptr<TGXStatusPanels> FStatus;
    std::unique_ptr<TGXZoomCommands> FZoom;
    std::unique_ptr<TGXStatusProgress> FLoadSaveProgress;
    std::unique_ptr<TGXScannerMenu> FScannerMenu;
    std::unique_ptr<IGXToolHost> FToolHost;
    TGXScrollTool* FScrollTool = nullptr;
};

// The program's graphics editor, or null.
TGXGraphicsEditor* GXGraphicsEditor();

#pragma once

#include "app/GXForms.h"
#include "editor/GXPreviewWorker.h"
#include "gxl/core/GXFileFormats.h"

#include <QFileDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPainter;

// The program's open dialog: Qt's own (not the system's) file dialog, so that a preview panel
// fits on its right: a thumbnail of the selected file, made on a background thread, over a few
// lines about the file. Everything format-related comes from the catalogue given at creation,
// which must answer GetFileInfo on this thread while GetThumbnail runs on the preview thread.
// It opens large enough for its columns and folder box (within the screen) and in the user's
// Pictures folder unless told otherwise (StartIn). Create it through GXCreateOwned (Initialize
// sets up the filter).
class TGXOpenDialog : public TGXFormT<QFileDialog> {
    Q_OBJECT

public:
    // Formats is not owned and must outlive the dialog.
    TGXOpenDialog(QWidget* Parent, TGXFileFormats* Formats);
    ~TGXOpenDialog() override;

    void Initialize() override;
    void Localize() override;
    // Runs the dialog; true when a file was chosen.
    bool Execute();
    // Starts in the folder of PictureFile (empty: none), else the user's Pictures folder, else
    // the home folder (GXFileDialogFolder), never the program's current folder.
    void StartIn(const QString& PictureFile);
    // The size the dialog opens at on a screen whose free area is Available.
    static QSize PreferredSize(const QSize& Available);

    // The chosen (or typed) file; empty when none.
    QString FileName() const;
    // The selected filter as an index into the format list it was built from; -1 when none.
    std::int32_t FilterIndex() const;
    void SetFilterIndex(std::int32_t Index);

    // Shows what is known about FileName and asks for its thumbnail; run on every change of
    // the selection.
    void PreviewFile(const QString& FileName);
    const TGXThumbnail* Thumbnail() const { return FThumbnail.get(); }
    QWidget* PreviewBox() const { return FPreviewBox; }
    QLabel* InfoLabel() const { return FInfoLabel; }

    // The thumbnail box's height (and least width); thumbnails fit inside its one-pixel frame.
    static constexpr int PreviewBoxHeight = 224;

signals:
    // A thumbnail was installed and the box repainted.
    void PreviewChanged();

protected:
    // Open dialog: the open formats, with the all-supported entry preselected.
    virtual void SetupFilter();
    void SetFormatFilter(const TGXFileFormatArray& Formats);
    void done(int Result) override;
    // The detail view's columns made wide enough for what they show.
    void showEvent(QShowEvent* Event) override;

    TGXFileFormats* FFormats;

private:
    friend class TGXPreviewBox;
    void StartPreviewThread();
    void InstallThumbnail(std::uint64_t Request, std::unique_ptr<TGXThumbnail> Thumbnail);
    void PaintPreview(QPainter& Painter, const QWidget& Box) const;

    QWidget* FPreviewPanel = nullptr;
    QWidget* FPreviewBox = nullptr;
    QLabel* FInfoLabel = nullptr;
    std::unique_ptr<TGXThumbnail> FThumbnail;
    // Destroyed first (declared last): joined before anything it may deliver to goes away.
    std::unique_ptr<TGXDialogPreviewThread> FPreviewThread;
};

// The save dialog: the save formats as filter; the caller sets the filter index. A line under
// the file list tells what the format a save would write (the typed name's extension, else the
// selected filter) can't keep of the picture.
class TGXSaveDialog : public TGXOpenDialog {
    Q_OBJECT

public:
    // The note for a format id; empty when the format keeps everything.
    using TNoteSource = std::function<QString(std::int32_t FormatId)>;

    TGXSaveDialog(QWidget* Parent, TGXFileFormats* Formats);

    void Localize() override;

    void SetNoteSource(TNoteSource Source);
    // Shows the note for the format the name and filter choose now; hidden when empty.
    void UpdateNote();
    QLabel* NoteLabel() const { return FNoteLabel; }

protected:
    void SetupFilter() override;

private:
    TNoteSource FNoteSource;
    QLabel* FNoteLabel = nullptr;
    QLineEdit* FFileNameEdit = nullptr;
};

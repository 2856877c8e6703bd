#include "editor/GXDialogs.h"

#include "app/core/GXUserFolders.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>
#include <utility>

// The thumbnail box: its painting belongs to the dialog, which owns the thumbnail.
class TGXPreviewBox : public QWidget {
public:
    TGXPreviewBox(const TGXOpenDialog& Dialog, QWidget* Parent)
        : QWidget(Parent), FDialog(Dialog) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FDialog.PaintPreview(painter, *this);
    }

private:
    const TGXOpenDialog& FDialog;
};

TGXOpenDialog::TGXOpenDialog(QWidget* Parent, TGXFileFormats* Formats)
    : TGXFormT<QFileDialog>(Parent), FFormats(Formats) {
    // The system's dialog can't take a panel of ours.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);

    FPreviewPanel = new QWidget(this);
    FPreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
    auto* panelLayout = new QVBoxLayout(FPreviewPanel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    FPreviewBox = new TGXPreviewBox(*this, FPreviewPanel);
    FPreviewBox->setObjectName(QStringLiteral("PreviewBox"));
    FPreviewBox->setMinimumSize(PreviewBoxHeight, PreviewBoxHeight);
    FPreviewBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FInfoLabel = new QLabel(FPreviewPanel);
    FInfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    FInfoLabel->setWordWrap(true);
    FInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FInfoLabel->setTextFormat(Qt::PlainText);
    panelLayout->addWidget(FPreviewBox);
    panelLayout->addWidget(FInfoLabel, 1);

    // Qt's own dialog lays itself out on a grid: the panel becomes a column on its right.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FPreviewPanel, 0, grid->columnCount(), grid->rowCount(), 1);
    else if (layout())
        layout()->addWidget(FPreviewPanel);

    connect(this, &QFileDialog::currentChanged, this, &TGXOpenDialog::PreviewFile);
    StartPreviewThread();
    StartIn({});
    const QScreen* screen = Parent ? Parent->screen() : QGuiApplication::primaryScreen();
    resize(PreferredSize(screen ? screen->availableGeometry().size() : QSize(1024, 768)));
}

void TGXOpenDialog::StartIn(const QString& PictureFile) {
    const std::string folder =
        GXFileDialogFolder(PictureFile.toStdString(), GXPicturesFolder(), GXHomeFolder());
    if (!folder.empty())
        setDirectory(QString::fromStdString(folder));
}

QSize TGXOpenDialog::PreferredSize(const QSize& Available) {
    // Room for the name, size, type and date columns beside the preview; a little of the
    // screen is left for the window's frame.
    const QSize wanted(960, 640);
    return wanted.boundedTo(QSize(Available.width() * 19 / 20, Available.height() * 9 / 10));
}

void TGXOpenDialog::showEvent(QShowEvent* Event) {
    TGXFormT<QFileDialog>::showEvent(Event);
    auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
    QHeaderView* header = list ? list->header() : nullptr;
    if (!header || header->count() < 4)
        return;
    // Size, type and date as wide as a long value of each (wider when the user made them so);
    // the name takes what is left, whatever the dialog's size.
    const QFontMetrics metrics = list->fontMetrics();
    const QLocale locale;
    const QString samples[] = {
        {},
        locale.formattedDataSize(999'900'000) + QStringLiteral("  "),
        QStringLiteral("JPEG Image File  "),
        locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat) +
            QStringLiteral("  "),
    };
    for (int column = 1; column < 4; ++column) {
        const int needed =
            std::max(metrics.horizontalAdvance(samples[column]), header->sectionSizeHint(column)) +
            metrics.averageCharWidth() * 2;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

TGXOpenDialog::~TGXOpenDialog() {
    // Joined before the widgets go: nothing is delivered to a dialog being destroyed.
    FPreviewThread.reset();
}

void TGXOpenDialog::Initialize() {
    TGXFormT<QFileDialog>::Initialize();
    SetupFilter();
}

void TGXOpenDialog::Localize() {
    setWindowTitle(LocalPlainText(12, "&Open"));
}

bool TGXOpenDialog::Execute() {
    if (FPreviewThread->Terminated())
        StartPreviewThread();
    return exec() == QDialog::Accepted;
}

QString TGXOpenDialog::FileName() const {
    return selectedFiles().value(0);
}

std::int32_t TGXOpenDialog::FilterIndex() const {
    return static_cast<std::int32_t>(nameFilters().indexOf(selectedNameFilter()));
}

void TGXOpenDialog::SetFilterIndex(std::int32_t Index) {
    const QStringList filters = nameFilters();
    if (Index >= 0 && Index < filters.size())
        selectNameFilter(filters[Index]);
}

void TGXOpenDialog::SetupFilter() {
    TGXFileFormatArray formats;
    if (FFormats)
        FFormats->GetOpenFormats(formats);
    SetFormatFilter(formats);
    // The all-supported entry follows the formats themselves.
    SetFilterIndex(FFormats ? FFormats->FormatCount() : 0);
}

void TGXOpenDialog::SetFormatFilter(const TGXFileFormatArray& Formats) {
    TGXFileFormatArray formats = Formats;
    // "*.*" would hide files without an extension where names need no dot.
    for (TGXFileFormatInfo& format : formats) {
        if (format.Mask == "*.*")
            format.Mask = "*";
    }
    QStringList filters;
    for (const std::string& entry : BuildFilterList(formats))
        filters.append(QString::fromStdString(entry));
    setNameFilters(filters);
}

void TGXOpenDialog::done(int Result) {
    // The thread stops at its next look; the destructor or the next Execute waits for it.
    FPreviewThread->Terminate();
    FThumbnail.reset();
    TGXFormT<QFileDialog>::done(Result);
}

void TGXOpenDialog::PreviewFile(const QString& FileName) {
    FThumbnail.reset();
    std::unique_ptr<TGXFileInfo> info;
    const std::string name = FileName.toStdString();
    if (FFormats && !name.empty() && FFormats->GetFileInfo(name, info) && info) {
        std::string text;
        info->GetDescription(text);
        FInfoLabel->setText(QString::fromStdString(text));
        const QSize size = FPreviewBox->size().expandedTo(FPreviewBox->minimumSize());
        FPreviewThread->RequestPreview(name, size.width() - 2, size.height() - 2);
    } else {
        FInfoLabel->clear();
        // A thumbnail of the file before must not appear beside an empty label.
        FPreviewThread->CancelPreview();
    }
    FPreviewBox->update();
}

void TGXOpenDialog::StartPreviewThread() {
    auto make = [Formats = FFormats](const std::string& FileName, std::int32_t Width,
                                     std::int32_t Height) {
        std::unique_ptr<TGXThumbnail> thumbnail;
        if (!Formats || Width <= 0 || Height <= 0 ||
            !Formats->GetThumbnail(FileName, Width, Height, thumbnail))
            thumbnail.reset();
        return thumbnail;
    };
    auto deliver = [this](std::uint64_t Request, std::unique_ptr<TGXThumbnail> Thumbnail) {
        // Queued calls need a copyable function; a call not yet run when the dialog goes is
        // discarded with it, and frees the thumbnail.
        auto holder = std::make_shared<std::unique_ptr<TGXThumbnail>>(std::move(Thumbnail));
        QMetaObject::invokeMethod(
            this, [this, Request, holder] { InstallThumbnail(Request, std::move(*holder)); },
            Qt::QueuedConnection);
    };
    FPreviewThread.reset(); // waits for a terminated one
    FPreviewThread = std::make_unique<TGXDialogPreviewThread>(make, deliver);
}

void TGXOpenDialog::InstallThumbnail(std::uint64_t Request,
                                     std::unique_ptr<TGXThumbnail> Thumbnail) {
    // The selection may have moved on, or the dialog closed, since the thread let it go.
    if (!FPreviewThread || !FPreviewThread->IsCurrent(Request))
        return;
    FThumbnail = std::move(Thumbnail);
    FPreviewBox->update();
    emit PreviewChanged();
}

void TGXOpenDialog::PaintPreview(QPainter& Painter, const QWidget& Box) const {
    const QRect client = Box.rect();
    if (FThumbnail && !client.isEmpty()) {
        // Drawn through an off-screen 24-bit surface laid out as the picture rows are.
        QImage surface(client.size(), QImage::Format_BGR888);
        if (!surface.isNull()) {
            surface.fill(Box.palette().color(Box.backgroundRole()));
            TGXPixels canvas;
            canvas.Attach(TGXRect::FromSize(0, 0, surface.width(), surface.height()),
                          surface.bits(), fmtBGR24,
                          static_cast<std::int32_t>(surface.bytesPerLine()));
            TGXRect drawn;
            FThumbnail->Draw(
                canvas, TGXRect::FromSize(1, 1, surface.width() - 2, surface.height() - 2), drawn);
            Painter.drawImage(client.topLeft(), surface);
        }
    }
    Painter.setPen(Box.palette().color(QPalette::Dark));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(client.adjusted(0, 0, -1, -1));
}

TGXSaveDialog::TGXSaveDialog(QWidget* Parent, TGXFileFormats* Formats)
    : TGXOpenDialog(Parent, Formats) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The program asks about replacing a file, for the name finally written (it may add an
    // extension to what was typed).
    setOption(QFileDialog::DontConfirmOverwrite);

    FNoteLabel = new QLabel(this);
    FNoteLabel->setObjectName(QStringLiteral("SaveNoteLabel"));
    FNoteLabel->setTextFormat(Qt::PlainText);
    FNoteLabel->setWordWrap(true);
    FNoteLabel->setVisible(false);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FNoteLabel, grid->rowCount(), 0, 1, grid->columnCount());
    else if (layout())
        layout()->addWidget(FNoteLabel);
    // Qt's own dialog names its file name field; a typed extension may choose the format.
    FFileNameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (FFileNameEdit)
        connect(FFileNameEdit, &QLineEdit::textChanged, this, &TGXSaveDialog::UpdateNote);
    connect(this, &QFileDialog::filterSelected, this, &TGXSaveDialog::UpdateNote);
}

void TGXSaveDialog::SetNoteSource(TNoteSource Source) {
    FNoteSource = std::move(Source);
    UpdateNote();
}

void TGXSaveDialog::UpdateNote() {
    QString note;
    if (FNoteSource && FFormats) {
        TGXFileFormatArray formats;
        FFormats->GetSaveFormats(formats);
        std::int32_t index = FilterIndex();
        if (FFileNameEdit)
            GXResolveSaveName(FFileNameEdit->text().toStdString(), formats, index);
        if (index >= 0 && index < static_cast<std::int32_t>(formats.size()))
            note = FNoteSource(formats[static_cast<std::size_t>(index)].Id);
    }
    FNoteLabel->setText(note);
    FNoteLabel->setVisible(!note.isEmpty());
}

void TGXSaveDialog::Localize() {
    setWindowTitle(LocalPlainText(15, "&Save"));
}

void TGXSaveDialog::SetupFilter() {
    TGXFileFormatArray formats;
    if (FFormats)
        FFormats->GetSaveFormats(formats);
    SetFormatFilter(formats);
}

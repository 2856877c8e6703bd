/*
 * A modal browser that lists the demonstration scripts of a folder as pictures with their titles
 * and reports which one the user picked. The constructor builds the widgets, loads one script per
 * catalogue file into FScripts, sizes the grid cells to the captions and selects the starting row.
 * Row i of the list and FScripts[i] are added together, so Selected can map a selected row
 * straight to its script. Start accepts, Close rejects and Getting Started ends the dialog with
 * GettingStartedResult. Start is enabled only while a row is selected.
 */
#include "demo/GXDemonstrationForm.h"

#include "app/GXApplication.h"
#include "app/core/GXLocalizer.h"
#include "demo/core/GXDemoCatalog.h"
#include "gxl/imaging/GXGraphicsThumbnail.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The grey frame drawn round both the fallback picture and real thumbnails, so every item looks
// alike.
constexpr QColor kOutline(203, 203, 203);

// The picture of an item whose script has no readable picture: a frame with a play sign, at
// Ratio device pixels a pixel.
QImage FallbackPicture(double Ratio) {
    const int size = TGXDemonstrationForm::kThumbnailSize;
    // The image is sized in device pixels; for example, Ratio 1.5 gives a side of round(1.5 ×
    // kThumbnailSize).
    const int side = static_cast<int>(std::lround(size * Ratio));
    QImage image(side, side, QImage::Format_RGB888);
    image.fill(QColor(245, 245, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kOutline);
    painter.drawRect(0, 0, side - 1, side - 1);
    // The frame is drawn before scaling, so it sits on the image's outermost device pixels. The
    // play triangle's coordinates are logical pixels that the scale multiplies by Ratio.
    painter.scale(Ratio, Ratio);
    QPainterPath play;
    play.moveTo(24, 18);
    play.lineTo(46, 32);
    play.lineTo(24, 46);
    play.closeSubpath();
    painter.fillPath(play, QColor(90, 120, 170));
    painter.end();
    // With this ratio set, the image of side device pixels shows at kThumbnailSize logical pixels.
    image.setDevicePixelRatio(Ratio);
    return image;
}

} // namespace

// LoadDemos must run before FitCells, which measures the item captions. The selection is made only
// once the rows exist.
TGXDemonstrationForm::TGXDemonstrationForm(QWidget* Parent, const QString& Folder, int Selected,
                                           bool ShowAtStartup)
    : TGXFormT<QDialog>(Parent) {
    setObjectName(QStringLiteral("DemonstrationForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    FSelectLabel = new QLabel(this);
    FSelectLabel->setWordWrap(true);
    FSelectLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    FDemoListView = new QListWidget(this);
    FDemoListView->setObjectName(QStringLiteral("DemoListView"));
    FDemoListView->setViewMode(QListView::IconMode);
    FDemoListView->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    FDemoListView->setMovement(QListView::Static);
    FDemoListView->setResizeMode(QListView::Adjust);
    FDemoListView->setWordWrap(true);
    FDemoListView->setSelectionMode(QAbstractItemView::SingleSelection);
    FDemoListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FShowAtStartupCheckBox = new QCheckBox(this);
    FShowAtStartupCheckBox->setObjectName(QStringLiteral("ShowAtStartupCheckBox"));
    FShowAtStartupCheckBox->setChecked(ShowAtStartup);
    FGettingStartedButton = new QPushButton(this);
    FGettingStartedButton->setObjectName(QStringLiteral("GettingStartedButton"));
    // Without this, Enter could press Getting Started instead of the default Start button.
    FGettingStartedButton->setAutoDefault(false);
    FStartButton = new QPushButton(this);
    FStartButton->setObjectName(QStringLiteral("StartButton"));
    FStartButton->setDefault(true);
    // Start stays disabled until SelectionChanged finds a selected row.
    FStartButton->setEnabled(false);
    FCloseButton = new QPushButton(this);
    FCloseButton->setObjectName(QStringLiteral("CloseButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FShowAtStartupCheckBox);
    buttons->addStretch(1);
    buttons->addWidget(FGettingStartedButton);
    buttons->addWidget(FStartButton);
    buttons->addWidget(FCloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSelectLabel);
    layout->addWidget(FDemoListView, 1);
    layout->addLayout(buttons);

    connect(FStartButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // The page opens once the browser is gone: a modal browser would keep it from the user.
    connect(FGettingStartedButton, &QPushButton::clicked, this,
            [this] { done(GettingStartedResult); });
    connect(FShowAtStartupCheckBox, &QCheckBox::toggled, this,
            &TGXDemonstrationForm::ShowAtStartupChanged);
    connect(FDemoListView, &QListWidget::itemSelectionChanged, this,
            &TGXDemonstrationForm::SelectionChanged);
    // A double-click starts a run only when Start is enabled, that is, when a row is selected.
    connect(FDemoListView, &QListWidget::itemDoubleClicked, this, [this] {
        if (FStartButton->isEnabled())
            FStartButton->click();
    });

    LoadDemos(Folder);
    FitCells();
    // A negative answer leaves no row selected. The explicit SelectionChanged call below then
    // keeps Start disabled, because no selection signal fires in that case.
    const int selected = TGXDemoCatalog::Selection(Selected, Count());
    if (selected >= 0) {
        FDemoListView->setCurrentRow(selected);
        FDemoListView->scrollToItem(FDemoListView->item(selected));
    }
    SelectionChanged();
}

TGXDemonstrationForm::~TGXDemonstrationForm() = default;

void TGXDemonstrationForm::Localize() {
    setWindowTitle(LocalPlainText(37));
    FSelectLabel->setText(LocalText(910));
    FShowAtStartupCheckBox->setText(LocalText(802));
    FGettingStartedButton->setText(LocalText(165, "&Getting Started"));
    FStartButton->setText(LocalText(75));
    FCloseButton->setText(LocalText(13));
}

void TGXDemonstrationForm::LoadDemos(const QString& Folder) {
    // With no localizer, both the current and the base language are 1033 when the titles are
    // chosen.
    const std::uint16_t current = GXLocalizer ? GXLocalizer->CurrentLanguage() : 1033;
    const std::uint16_t base = GXLocalizer ? GXLocalizer->BaseLanguage() : 1033;
    // Pictures for the screen's pixels, not pixels blown up on a fine screen.
    const double ratio = devicePixelRatioF();
    // One fallback icon is built once and shared by every item that has no usable picture.
    const QIcon fallback(QPixmap::fromImage(FallbackPicture(ratio)));
    // Sorted by file name already, so the items need no sorting of their own.
    for (const std::string& file : TGXDemoCatalog::ScriptFiles(Folder.toStdString())) {
        auto script = std::make_unique<TGXDemoScript>();
        // A script that can't be read is listed empty and says why when it is played.
        script->LoadFromFile(file);
        const QImage thumbnail = MakeThumbnail(*script, Folder, ratio);
        auto* item = new QListWidgetItem(thumbnail.isNull() ? fallback
                                                            : QIcon(QPixmap::fromImage(thumbnail)),
                                         QString::fromStdString(script->GetTitle(current, base)));
        item->setToolTip(item->text());
        FDemoListView->addItem(item);
        // Pushed in the same order as the items, so row indices and FScripts indices stay equal.
        FScripts.push_back(std::move(script));
    }
}

QImage TGXDemonstrationForm::MakeThumbnail(const TGXDemoScript& Script, const QString& Folder,
                                           double Ratio) {
    // Returns a null image when the script has no Image entry, when Ratio is not in (0, 8] (a NaN
    // fails the first test) or when the picture can't be made. The caller then uses the fallback.
    const std::string image = Script.GetInfo("Image");
    if (image.empty() || !(Ratio > 0) || Ratio > 8)
        return {};
    // For example, Ratio 2 renders a picture twice kThumbnailSize on each side.
    const int side = static_cast<int>(std::lround(kThumbnailSize * Ratio));
    std::unique_ptr<TGXGraphicsThumbnail> thumbnail;
    // Only pictures of the demonstration folder itself.
    const QString name = QDir(Folder).filePath(QFileInfo(QString::fromStdString(image)).fileName());
    if (!::MakeThumbnail(name.toStdString(), side, side, thumbnail) || !thumbnail)
        return {};
    // Format_BGR888 matches fmtBGR24, so the canvas draws directly into the image's bits using its
    // bytesPerLine stride.
    QImage surface(side, side, QImage::Format_BGR888);
    if (surface.isNull())
        return {};
    // The white fill shows wherever the drawn picture doesn't cover the square, for example around
    // a wide picture.
    surface.fill(Qt::white);
    TGXPixels canvas;
    canvas.Attach(TGXRect::FromSize(0, 0, side, side), surface.bits(), fmtBGR24,
                  static_cast<std::int32_t>(surface.bytesPerLine()));
    TGXRect drawn;
    thumbnail->Draw(canvas, TGXRect::FromSize(0, 0, side, side), drawn);
    QPainter painter(&surface);
    painter.setPen(kOutline);
    painter.drawRect(0, 0, side - 1, side - 1);
    painter.end();
    surface.setDevicePixelRatio(Ratio);
    return surface;
}

void TGXDemonstrationForm::FitCells() {
    // Each caption whole under its picture: no word broken, every line shown. Cells are as wide
    // as the longest word needs (at least half as wide again as the picture) and as tall as the
    // longest caption wraps in that width.
    const QFontMetrics metrics(FDemoListView->font());
    // This is the horizontal room the view takes inside a cell. For example, a focus margin of 2
    // gives 2 × (2 + 1) = 6.
    const int margin = 2 * (FDemoListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                                nullptr, FDemoListView) +
                            1);
    // The starting width is the picture plus 48. A word 150 wide with a margin of 6 widens the
    // cell to 164.
    int width = kThumbnailSize + 48;
    for (int i = 0; i < Count(); ++i)
        for (const QString& word : ItemCaption(i).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            width = std::max(width, metrics.horizontalAdvance(word) + margin + 8);
    // Each caption is wrapped in the cell's text width with an effectively unlimited height (1 <<
    // 16). The tallest wrapped caption sets the text height, which is never less than one line.
    int text = metrics.height();
    for (int i = 0; i < Count(); ++i)
        text = std::max(text, metrics
                                  .boundingRect(QRect(0, 0, width - margin, 1 << 16),
                                                Qt::TextWordWrap | Qt::AlignHCenter, ItemCaption(i))
                                  .height());
    // The cell height is the picture, the caption, the margin and 12 pixels of spacing.
    const QSize cell(width, kThumbnailSize + text + margin + 12);
    FDemoListView->setGridSize(cell);
    // Room for two rows of three without scrolling.
    const int frame = 2 * FDemoListView->frameWidth();
    // The extra 8 pixels in each direction leave room beyond the cells and the frame.
    FDemoListView->setMinimumSize(3 * cell.width() + frame + 8, 2 * cell.height() + frame + 8);
}

int TGXDemonstrationForm::Count() const {
    return FDemoListView->count();
}

// Selection is single, so the first selected item is the only one. The result is -1 when nothing
// is selected.
int TGXDemonstrationForm::SelectedIndex() const {
    const QList<QListWidgetItem*> items = FDemoListView->selectedItems();
    return items.isEmpty() ? -1 : FDemoListView->row(items.first());
}

// Relies on rows and FScripts sharing indices; returns null when no row is selected.
const TGXDemoScript* TGXDemonstrationForm::Selected() const {
    const int index = SelectedIndex();
    return index >= 0 ? FScripts[static_cast<std::size_t>(index)].get() : nullptr;
}

// Returns an empty caption for a row that doesn't exist.
QString TGXDemonstrationForm::ItemCaption(int Index) const {
    const QListWidgetItem* item = FDemoListView->item(Index);
    return item ? item->text() : QString();
}

// Reads the check box as it stands now, so the caller sees the user's last toggle.
bool TGXDemonstrationForm::ShowAtStartup() const {
    return FShowAtStartupCheckBox->isChecked();
}

void TGXDemonstrationForm::SelectionChanged() {
    FStartButton->setEnabled(SelectedIndex() >= 0);
}

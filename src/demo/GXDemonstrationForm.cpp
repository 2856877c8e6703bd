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
#include <QVBoxLayout>

namespace {

constexpr QColor kOutline(203, 203, 203);

// The picture of an item whose script has no readable picture: a frame with a play sign.
QImage FallbackPicture() {
    const int size = TGXDemonstrationForm::kThumbnailSize;
    QImage image(size, size, QImage::Format_RGB888);
    image.fill(QColor(245, 245, 245));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kOutline);
    painter.drawRect(0, 0, size - 1, size - 1);
    QPainterPath play;
    play.moveTo(24, 18);
    play.lineTo(46, 32);
    play.lineTo(24, 46);
    play.closeSubpath();
    painter.fillPath(play, QColor(90, 120, 170));
    return image;
}

} // namespace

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
    FDemoListView->setGridSize(QSize(kThumbnailSize + 48, kThumbnailSize + 44));
    FDemoListView->setSelectionMode(QAbstractItemView::SingleSelection);
    FDemoListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for two rows of three without scrolling.
    FDemoListView->setMinimumSize(353, 2 * (kThumbnailSize + 44) + 12);
    FShowAtStartupCheckBox = new QCheckBox(this);
    FShowAtStartupCheckBox->setObjectName(QStringLiteral("ShowAtStartupCheckBox"));
    FShowAtStartupCheckBox->setChecked(ShowAtStartup);
    FGettingStartedButton = new QPushButton(this);
    FGettingStartedButton->setObjectName(QStringLiteral("GettingStartedButton"));
    FGettingStartedButton->setAutoDefault(false);
    FStartButton = new QPushButton(this);
    FStartButton->setObjectName(QStringLiteral("StartButton"));
    FStartButton->setDefault(true);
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
    connect(FDemoListView, &QListWidget::itemDoubleClicked, this, [this] {
        if (FStartButton->isEnabled())
            FStartButton->click();
    });

    LoadDemos(Folder);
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
    const std::uint16_t current = GXLocalizer ? GXLocalizer->CurrentLanguage() : 1033;
    const std::uint16_t base = GXLocalizer ? GXLocalizer->BaseLanguage() : 1033;
    const QIcon fallback(QPixmap::fromImage(FallbackPicture()));
    // Sorted by file name already, so the items need no sorting of their own.
    for (const std::string& file : TGXDemoCatalog::ScriptFiles(Folder.toStdString())) {
        auto script = std::make_unique<TGXDemoScript>();
        // A script that can't be read is listed empty and says why when it is played.
        script->LoadFromFile(file);
        const QImage thumbnail = MakeThumbnail(*script, Folder);
        auto* item = new QListWidgetItem(thumbnail.isNull() ? fallback
                                                            : QIcon(QPixmap::fromImage(thumbnail)),
                                         QString::fromStdString(script->GetTitle(current, base)));
        item->setToolTip(item->text());
        FDemoListView->addItem(item);
        FScripts.push_back(std::move(script));
    }
}

QImage TGXDemonstrationForm::MakeThumbnail(const TGXDemoScript& Script, const QString& Folder) {
    const std::string image = Script.GetInfo("Image");
    if (image.empty())
        return {};
    std::unique_ptr<TGXGraphicsThumbnail> thumbnail;
    // Only pictures of the demonstration folder itself.
    const QString name = QDir(Folder).filePath(QFileInfo(QString::fromStdString(image)).fileName());
    if (!::MakeThumbnail(name.toStdString(), kThumbnailSize, kThumbnailSize, thumbnail) ||
        !thumbnail)
        return {};
    QImage surface(kThumbnailSize, kThumbnailSize, QImage::Format_BGR888);
    if (surface.isNull())
        return {};
    surface.fill(Qt::white);
    TGXPixels canvas;
    canvas.Attach(TGXRect::FromSize(0, 0, kThumbnailSize, kThumbnailSize), surface.bits(), fmtBGR24,
                  static_cast<std::int32_t>(surface.bytesPerLine()));
    TGXRect drawn;
    thumbnail->Draw(canvas, TGXRect::FromSize(0, 0, kThumbnailSize, kThumbnailSize), drawn);
    QPainter painter(&surface);
    painter.setPen(kOutline);
    painter.drawRect(0, 0, kThumbnailSize - 1, kThumbnailSize - 1);
    return surface;
}

int TGXDemonstrationForm::Count() const {
    return FDemoListView->count();
}

int TGXDemonstrationForm::SelectedIndex() const {
    const QList<QListWidgetItem*> items = FDemoListView->selectedItems();
    return items.isEmpty() ? -1 : FDemoListView->row(items.first());
}

const TGXDemoScript* TGXDemonstrationForm::Selected() const {
    const int index = SelectedIndex();
    return index >= 0 ? FScripts[static_cast<std::size_t>(index)].get() : nullptr;
}

QString TGXDemonstrationForm::ItemCaption(int Index) const {
    const QListWidgetItem* item = FDemoListView->item(Index);
    return item ? item->text() : QString();
}

bool TGXDemonstrationForm::ShowAtStartup() const {
    return FShowAtStartupCheckBox->isChecked();
}

void TGXDemonstrationForm::SelectionChanged() {
    FStartButton->setEnabled(SelectedIndex() >= 0);
}

/*
 * Prints the current picture: TGXGraphicsPrintModule adds File > Print and a toolbar button, and
 * each click builds a TGXGraphicsPrintForm over a copy of the picture flattened on white. The form
 * keeps a TGXPrintLayout in millimetres, shows it in the fields through ShowLayout, and writes
 * each edited field back through EditChange; FShowing keeps these two from feeding each other. The
 * printer's dialog and the preview change the shared QPrinter, after which PageSetUpDone records a
 * changed orientation and rereads the printable area. The module keeps the QPrinter and the chosen
 * orientation between prints, so the next form starts from them.
 */
#include "output/GXGraphicsPrint.h"

#include "app/GXApplication.h"
#include "app/GXMainForm.h"
#include "app/core/GXLocalizer.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsEditor.h"
#include "gxl/core/GXPixels.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>

namespace {

using TUnit = TGXPrintLayout::TUnit;

// The picture as a 24-bit image of its own (a print may outlive an edit of the document).
QImage ImageOf(const TGXPixels& Picture) {
    // Format_BGR888 holds 3 bytes per pixel, so each row below is a straight copy of Width * 3
    // bytes from the picture's rows. A failed allocation gives a null image, which Print reports
    // as a lack of memory.
    QImage image(Picture.Width(), Picture.Height(), QImage::Format_BGR888);
    if (image.isNull())
        return image;
    // Rows are read from the picture's bounds, so a picture whose bounds do not start at 0,0 is
    // still copied from its first pixel.
    const TGXRect bounds = Picture.GetBounds();
    for (std::int32_t y = 0; y < Picture.Height(); ++y)
        std::memcpy(image.scanLine(y), Picture.PixelAddress(bounds.Left, bounds.Top + y),
                    std::size_t(Picture.Width()) * 3);
    return image;
}

// Every number field of the form: two decimals and a range of ±100000; callers narrow the range
// where a field needs it.
QDoubleSpinBox* NumberEdit(QWidget* Parent, const char* Name) {
    auto* edit = new QDoubleSpinBox(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setDecimals(2);
    edit->setRange(-100000, 100000);
    // A typed number counts when the edit is left or Enter is pressed.
    edit->setKeyboardTracking(false);
    return edit;
}

// Percent has no localized caption and falls through to the plain sign after the switch.
QString UnitCaption(TUnit Unit) {
    switch (Unit) {
    case TUnit::Millimetres:
        return LocalPlainText(1198, "mm");
    case TUnit::Centimetres:
        return LocalPlainText(1199, "cm");
    case TUnit::Inches:
        return LocalPlainText(1200, "in");
    case TUnit::Percent:
        break;
    }
    return QStringLiteral("%");
}

// The captions come with Localize.
QComboBox* UnitsList(QWidget* Parent, const char* Name, bool WithPercent) {
    // Each item's data is the unit as an int, read back by UnitOf. The texts stay empty until
    // Localize fills them. Only width and height offer Percent, because a position can't be given
    // as a share of the picture's size.
    auto* box = new QComboBox(Parent);
    box->setObjectName(QLatin1String(Name));
    for (TUnit unit : {TUnit::Millimetres, TUnit::Centimetres, TUnit::Inches, TUnit::Percent})
        if (WithPercent || unit != TUnit::Percent)
            box->addItem(QString(), int(unit));
    return box;
}

QPageLayout::Orientation QtOrientation(TGXPrintLayout::TOrientation Orientation) {
    return Orientation == TGXPrintLayout::TOrientation::Landscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait;
}

} // namespace

// The layout starts with the picture's size and resolution and no printable area; Start below
// gives it the page's area once the orientation is settled.
TGXGraphicsPrintForm::TGXGraphicsPrintForm(QWidget* Parent, const TGXPixels& Picture, double XDpi,
                                           double YDpi, QPrinter& Printer,
                                           std::optional<TOrientation> ChosenOrientation)
    : TGXFormT<QDialog>(Parent), FImage(ImageOf(Picture)), FPrinter(Printer),
      FLayout(Picture.Width(), Picture.Height(), XDpi, YDpi, 0, 0),
      FChosenOrientation(ChosenOrientation) {
    setObjectName(QStringLiteral("GraphicsPrintForm"));
    // A fixed-size dialog with a title bar, system menu and close button, but no minimize or
    // maximize button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* group = FGroup = new QGroupBox(this);
    group->setObjectName(QStringLiteral("PositionAndSizeGroupBox"));
    FLeftLabel = new QLabel(group);
    LeftEdit = NumberEdit(group, "LeftEdit");
    LeftUnitsComboBox = UnitsList(group, "LeftUnitsComboBox", false);
    FTopLabel = new QLabel(group);
    TopEdit = NumberEdit(group, "TopEdit");
    TopUnitsComboBox = UnitsList(group, "TopUnitsComboBox", false);
    CenterImageCheckBox = new QCheckBox(group);
    CenterImageCheckBox->setObjectName(QStringLiteral("CenterImageCheckBox"));
    FScaleLabel = new QLabel(group);
    ScaleEdit = NumberEdit(group, "ScaleEdit");
    // Scale is always in per cent, so it has no units list; its range is the layout's own limits.
    ScaleEdit->setRange(TGXPrintLayout::kMinScale, TGXPrintLayout::kMaxScale);
    ScaleEdit->setSuffix(QStringLiteral(" %"));
    FWidthLabel = new QLabel(group);
    WidthEdit = NumberEdit(group, "WidthEdit");
    // Width and height must stay above zero; 0.01 is the smallest value the two decimals can show.
    WidthEdit->setMinimum(0.01);
    WidthUnitsComboBox = UnitsList(group, "WidthUnitsComboBox", true);
    FHeightLabel = new QLabel(group);
    HeightEdit = NumberEdit(group, "HeightEdit");
    HeightEdit->setMinimum(0.01);
    HeightUnitsComboBox = UnitsList(group, "HeightUnitsComboBox", true);
    ScaleToFitMediaCheckBox = new QCheckBox(group);
    ScaleToFitMediaCheckBox->setObjectName(QStringLiteral("ScaleToFitMediaCheckBox"));
    PrinterButton = new QPushButton(this);
    PreviewButton = new QPushButton(this);
    PrintButton = new QPushButton(this);
    // Enter in the form presses Print.
    PrintButton->setDefault(true);
    CancelButton = new QPushButton(this);

    auto* grid = new QGridLayout(group);
    grid->addWidget(FLeftLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(LeftEdit, 0, 1);
    grid->addWidget(LeftUnitsComboBox, 0, 2);
    grid->addWidget(FTopLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(TopEdit, 1, 1);
    grid->addWidget(TopUnitsComboBox, 1, 2);
    grid->addWidget(CenterImageCheckBox, 2, 1, 1, 2);
    grid->addWidget(FScaleLabel, 3, 0, Qt::AlignRight);
    grid->addWidget(ScaleEdit, 3, 1);
    grid->addWidget(FWidthLabel, 4, 0, Qt::AlignRight);
    grid->addWidget(WidthEdit, 4, 1);
    grid->addWidget(WidthUnitsComboBox, 4, 2);
    grid->addWidget(FHeightLabel, 5, 0, Qt::AlignRight);
    grid->addWidget(HeightEdit, 5, 1);
    grid->addWidget(HeightUnitsComboBox, 5, 2);
    grid->addWidget(ScaleToFitMediaCheckBox, 6, 1, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {PrinterButton, PreviewButton, PrintButton, CancelButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addWidget(group, 1);
    row->addLayout(buttons);

    for (QDoubleSpinBox* edit : {LeftEdit, TopEdit, ScaleEdit, WidthEdit, HeightEdit})
        connect(edit, &QDoubleSpinBox::valueChanged, this, [this, edit] { EditChange(edit); });
    for (QComboBox* box :
         {LeftUnitsComboBox, TopUnitsComboBox, WidthUnitsComboBox, HeightUnitsComboBox})
        connect(box, &QComboBox::currentIndexChanged, this, &TGXGraphicsPrintForm::ShowLayout);
    for (QCheckBox* box : {CenterImageCheckBox, ScaleToFitMediaCheckBox})
        connect(box, &QCheckBox::toggled, this, &TGXGraphicsPrintForm::OptionsChange);
    connect(PrinterButton, &QPushButton::clicked, this, &TGXGraphicsPrintForm::PrinterButtonClick);
    connect(PreviewButton, &QPushButton::clicked, this, &TGXGraphicsPrintForm::PreviewButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TGXGraphicsPrintForm::PrintButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The page turned as the picture is, and a picture too large for it fitted: a photograph
    // stored at a screen's resolution would otherwise be printed a metre and a half wide.
    const TOrientation orientation =
        FLayout.StartOrientation(FChosenOrientation, PageOrientation());
    // The printer is turned only when the orientation differs, which leaves its page layout
    // untouched otherwise.
    if (orientation != PageOrientation())
        FPrinter.setPageOrientation(QtOrientation(orientation));
    // The paint rectangle is the paper less the printer's margins, in millimetres, which is the
    // unit the layout works in.
    const QRectF area = FPrinter.pageLayout().paintRect(QPageLayout::Millimeter);
    FLayout.Start(area.width(), area.height());
    {
        // With the signals blocked, setting the boxes doesn't reach OptionsChange, which would
        // write the same values back into the layout; ShowLayout then fills every field once.
        const QSignalBlocker quietCentre(CenterImageCheckBox);
        const QSignalBlocker quietFit(ScaleToFitMediaCheckBox);
        CenterImageCheckBox->setChecked(FLayout.Centered());
        ScaleToFitMediaCheckBox->setChecked(FLayout.FitToMedia());
    }
    ShowLayout();
}

TGXGraphicsPrintForm::~TGXGraphicsPrintForm() = default;

void TGXGraphicsPrintForm::Localize() {
    setWindowTitle(LocalPlainText(21, "Print"));
    FGroup->setTitle(LocalPlainText(1190, "Position and Size"));
    FLeftLabel->setText(LocalPlainText(1191, "Left") + QLatin1Char(':'));
    FTopLabel->setText(LocalPlainText(1192, "Top") + QLatin1Char(':'));
    CenterImageCheckBox->setText(LocalText(1193, "&Center Image"));
    FScaleLabel->setText(LocalPlainText(1194, "Scale") + QLatin1Char(':'));
    FWidthLabel->setText(LocalPlainText(505, "Width") + QLatin1Char(':'));
    FHeightLabel->setText(LocalPlainText(506, "Height") + QLatin1Char(':'));
    ScaleToFitMediaCheckBox->setText(LocalText(1195, "Scale to &Fit Media"));
    PrinterButton->setText(LocalText(1196, "&Printer..."));
    PreviewButton->setText(LocalText(1197, "Pre&view..."));
    PrintButton->setText(LocalPlainText(21, "Print"));
    CancelButton->setText(LocalPlainText(2, "Cancel"));
    // Each caption is found from the item's unit data and not from its position, so a list with or
    // without Percent is captioned alike.
    for (QComboBox* box :
         {LeftUnitsComboBox, TopUnitsComboBox, WidthUnitsComboBox, HeightUnitsComboBox})
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, UnitCaption(static_cast<TUnit>(box->itemData(i).toInt())));
}

TUnit TGXGraphicsPrintForm::UnitOf(const QComboBox* Box) const {
    return static_cast<TUnit>(Box->currentData().toInt());
}

TGXGraphicsPrintForm::TOrientation TGXGraphicsPrintForm::PageOrientation() const {
    return FPrinter.pageLayout().orientation() == QPageLayout::Landscape ? TOrientation::Landscape
                                                                         : TOrientation::Portrait;
}

// The printable area is reread in every case, because paper size and margins can change even when
// the orientation stays.
void TGXGraphicsPrintForm::PageSetUpDone(TOrientation Before) {
    if (PageOrientation() != Before)
        FChosenOrientation = PageOrientation();
    ReadPrintableArea();
}

void TGXGraphicsPrintForm::ReadPrintableArea() {
    const QRectF area = FPrinter.pageLayout().paintRect(QPageLayout::Millimeter);
    FLayout.SetArea(area.width(), area.height());
    ShowLayout();
}

void TGXGraphicsPrintForm::ShowLayout() {
    // Setting a field's value emits valueChanged; while FShowing is set EditChange ignores it.
    // Otherwise a value rounded to two decimals on screen would be written back into the layout.
    FShowing = true;
    const auto show = [this](QDoubleSpinBox* Edit, double Millimetres, const QComboBox* Box,
                             bool Horizontal) {
        // A null list means the value is shown as it is; only Scale is shown this way. Horizontal
        // chooses the width or height for conversions that depend on the direction, such as per
        // cent.
        Edit->setValue(Box ? FLayout.ToUnit(Millimetres, UnitOf(Box), Horizontal) : Millimetres);
    };
    show(LeftEdit, FLayout.Left(), LeftUnitsComboBox, true);
    show(TopEdit, FLayout.Top(), TopUnitsComboBox, false);
    show(ScaleEdit, FLayout.Scale(), nullptr, true);
    show(WidthEdit, FLayout.Width(), WidthUnitsComboBox, true);
    show(HeightEdit, FLayout.Height(), HeightUnitsComboBox, false);
    const bool centred = FLayout.Centered();
    const bool fitted = FLayout.FitToMedia();
    // A centred picture has its position set by the layout, and a fitted one has its size set by
    // it, so those fields are read-only while the option holds.
    for (QWidget* widget : {static_cast<QWidget*>(LeftEdit), static_cast<QWidget*>(TopEdit)})
        widget->setEnabled(!centred);
    for (QWidget* widget : {static_cast<QWidget*>(ScaleEdit), static_cast<QWidget*>(WidthEdit),
                            static_cast<QWidget*>(HeightEdit)})
        widget->setEnabled(!fitted);
    FShowing = false;
}

void TGXGraphicsPrintForm::EditChange(QObject* Sender) {
    if (FShowing)
        return;
    // The typed value is converted to millimetres in the field's current unit before it reaches
    // the layout, for example 1 in to 25.4 mm.
    if (Sender == LeftEdit)
        FLayout.SetLeft(FLayout.FromUnit(LeftEdit->value(), UnitOf(LeftUnitsComboBox), true));
    else if (Sender == TopEdit)
        FLayout.SetTop(FLayout.FromUnit(TopEdit->value(), UnitOf(TopUnitsComboBox), false));
    else if (Sender == ScaleEdit)
        FLayout.SetScale(ScaleEdit->value());
    else if (Sender == WidthEdit)
        FLayout.SetWidth(FLayout.FromUnit(WidthEdit->value(), UnitOf(WidthUnitsComboBox), true));
    else if (Sender == HeightEdit)
        FLayout.SetHeight(
            FLayout.FromUnit(HeightEdit->value(), UnitOf(HeightUnitsComboBox), false));
    // Every field is shown again from the layout, so values the layout derives from the one
    // edited, or any it limits, appear at once.
    ShowLayout();
}

void TGXGraphicsPrintForm::OptionsChange() {
    // Both options are read each time, whichever box was toggled.
    FLayout.SetCentered(CenterImageCheckBox->isChecked());
    FLayout.SetFitToMedia(ScaleToFitMediaCheckBox->isChecked());
    ShowLayout();
}

void TGXGraphicsPrintForm::PrinterButtonClick() {
    QPrintDialog dialog(&FPrinter, this);
    // A single picture on a single page: selection and page ranges have no meaning here.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    const TOrientation before = PageOrientation();
    // The printer and paper chosen here count; the picture is printed with Print.
    if (dialog.exec() == QDialog::Accepted)
        PageSetUpDone(before);
}

void TGXGraphicsPrintForm::PreviewButtonClick() {
    QPrintPreviewDialog preview(&FPrinter, this);
    // The preview draws through Paint, like Print does, but on the preview's own printer.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* Printer) { Paint(*Printer); });
    const TOrientation before = PageOrientation();
    preview.exec();
    // Called however the preview closes, because its page setup changes FPrinter directly.
    PageSetUpDone(before);
}

bool TGXGraphicsPrintForm::Paint(QPrinter& Printer) {
    // Margins beyond the paper would put the picture off the page's corner.
    if (!FLayout.HasArea())
        return false;
    // Nothing is drawn when the printer can't be opened, and false tells the caller the page was
    // not made.
    QPainter painter;
    if (!painter.begin(&Printer))
        return false;
    const TGXPrintLayout::TDeviceRect rect =
        FLayout.DeviceRect(Printer.logicalDpiX(), Printer.logicalDpiY());
    // A picture scaled up or down onto a high-resolution page is smoothed instead of being drawn
    // with hard pixel steps.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect.Left, rect.Top, rect.Width, rect.Height), FImage);
    // The result of end() counts as well: a page that fails to finish reports failure.
    return painter.end();
}

namespace {

// Fills the single %s in a localized message with Name.
QString FormatText(int Id, const char* Default, const QString& Name) {
    return QString::fromStdString(FormatLocalString(Id, Default, {Name.toStdString()}));
}

// A printer, or a file to print into, has been chosen. Qt's printer would otherwise start a
// page it can't finish and stay busy, refusing every later choice.
bool PrinterChosen(const QPrinter& Printer) {
    // An output file name counts whatever the format; otherwise only a native printer with a name
    // counts.
    return !Printer.outputFileName().isEmpty() ||
           (Printer.outputFormat() == QPrinter::NativeFormat && !Printer.printerName().isEmpty());
}

} // namespace

bool TGXGraphicsPrintForm::Print(QString& Error) {
    // The checks run from the cheapest to the one that prints, and each failure sets its own
    // message. A null image is the copy from ImageOf that couldn't be allocated.
    if (FImage.isNull()) {
        Error = LocalText(1145, "There is not enough memory to print the picture.");
        return false;
    }
    if (!FLayout.HasArea()) {
        Error = LocalText(
            1144, "The paper is too small for its margins: there is no room left to print on.");
        return false;
    }
    if (!PrinterChosen(FPrinter)) {
        Error = LocalText(1141, "The picture can't be printed: no printer is chosen.");
        return false;
    }
    if (!Paint(FPrinter)) {
        // An output file name means the job went to a file, so the message names the file;
        // otherwise it names the printer.
        Error =
            FPrinter.outputFileName().isEmpty()
                ? FormatText(1142, "The printer \"%s\" can't be used.", FPrinter.printerName())
                : FormatText(1143, "The file \"%s\" can't be written.", FPrinter.outputFileName());
        return false;
    }
    return true;
}

void TGXGraphicsPrintForm::PrintButtonClick() {
    QString error;
    // On success the dialog closes; on failure it stays open with the same settings so the user
    // can change them and try again.
    if (Print(error)) {
        accept();
        return;
    }
    if (GXApplication)
        GXApplication->MessageBox(error, GXMessageBox::OK | GXMessageBox::IconError);
}

// ---------------------------------------------------------------------------------------------

TGXGraphicsPrintModule::TGXGraphicsPrintModule() {
    // Without a main form there are no menus to add to, and all three actions stay null, which
    // Localize and UpdateControls check.
    TMainForm* form = MainForm;
    if (!form)
        return;
    PrintMenuSeparator = form->AddSeparator(form->FileMenuItem, form->FileMenuSeparator);
    PrintMenuItem = form->AddMenuItem(
        {}, QKeySequence(Qt::CTRL | Qt::Key_P), form->FileMenuSeparator, form->FileMenuItem, 3,
        TGXNotifyEvent::Bind<&TGXGraphicsPrintModule::PrintClick>(this));
    // The toolbar button exists only when a graphics editor exists, with the same handler as the
    // menu item.
    if (TGXGraphicsEditor* editor = GXGraphicsEditor())
        PrintToolButton = form->AddToolButton(
            TGXToolItemKind::Button, editor->StandardToolbar, nullptr, editor->EditToolbarSeparator,
            {}, 3, TGXNotifyEvent::Bind<&TGXGraphicsPrintModule::PrintClick>(this));
}

TGXGraphicsPrintModule::~TGXGraphicsPrintModule() = default;

void TGXGraphicsPrintModule::Localize() {
    // The menu item keeps the mnemonic; the tool button and its tooltip use the plain text.
    const QString caption = LocalText(21, "&Print") + QStringLiteral("...");
    if (PrintMenuItem)
        PrintMenuItem->setText(caption);
    if (PrintToolButton) {
        PrintToolButton->setText(LocalPlainText(21, "Print") + QStringLiteral("..."));
        PrintToolButton->setToolTip(PrintToolButton->text());
    }
}

void TGXGraphicsPrintModule::UpdateControls() {
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    const bool plugin = editor && editor->PluginMode();
    // Print is offered exactly when the editor can save, and never in plug-in mode, where the
    // item, its separator and the button are hidden too.
    const bool enabled = editor && editor->SaveAsMenuItem->isEnabled() && !plugin;
    if (PrintMenuItem) {
        PrintMenuItem->setEnabled(enabled);
        PrintMenuItem->setVisible(!plugin);
    }
    if (PrintMenuSeparator)
        PrintMenuSeparator->setVisible(!plugin);
    if (PrintToolButton) {
        PrintToolButton->setEnabled(enabled);
        PrintToolButton->setVisible(!plugin);
    }
}

std::unique_ptr<TGXGraphicsPrintForm> TGXGraphicsPrintModule::CreateForm() {
    TGXGraphicsEditor* editor = GXGraphicsEditor();
    TGXGraphicsDocument* document = editor ? editor->CurrentGraphicsDocument() : nullptr;
    // In plug-in mode the module prints nothing, even when it is called directly.
    if (!document || editor->PluginMode())
        return nullptr;
    // The page shows what the screen shows and the history holds.
    document->CommitPending();
    // No pixels means no form, so PrintClick does nothing.
    const TGXPixels* picture = document->GetImagePixels();
    if (!picture)
        return nullptr;
    // Paper shows transparent parts white (the form takes a copy).
    TGXPixelBuffer flattened;
    // If flattening fails, the picture is printed as it is. The local buffer is enough here,
    // because the form copies the pixels into its own image before this function returns.
    if (document->HasAlpha() && GXFlattenOnWhite(*picture, document->Alpha(), flattened))
        picture = &flattened;
    // Made once and kept, so a printer, paper or orientation chosen in one print carries over to
    // the next.
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return std::unique_ptr<TGXGraphicsPrintForm>(GXCreateOwned<TGXGraphicsPrintForm>(
        MainForm, *picture, document->Properties().XResolution(),
        document->Properties().YResolution(), *FPrinter, FChosenOrientation));
}

void TGXGraphicsPrintModule::PrintClick(QObject*) {
    // The form is destroyed when this block ends; its chosen orientation is kept first so the next
    // form starts with it.
    if (const std::unique_ptr<TGXGraphicsPrintForm> form = CreateForm()) {
        form->exec();
        FChosenOrientation = form->ChosenOrientation();
    }
}

// Printing through Qt's PDF printer: the page carries the picture at its full resolution, at the
// position and size chosen in the dialog (checked with poppler's tools); the page starts turned
// as the picture is and a large picture fitted; the dialog speaks the program's language.
#include "output/GXGraphicsPrint.h"

#include "support/GuiTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// FFolder from the temp-folder base is where the PDF and rendered pages are written.
class GXGraphicsPrint : public TTempFolderTest, public TGuiFixture {};

// This waits up to 60000 ms. A timeout or a nonzero exit status yields an empty string, so later
// parsing finds nothing and the checks that follow fail rather than hang.
QString RunTool(const QString& Program, const QStringList& Arguments) {
    QProcess process;
    process.start(Program, Arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The bounding box of the reddish pixels of a binary PPM page.
QRect RedBox(const std::string& File) {
    // This reads the binary PPM header "magic width height maximum". in.get() then drops the
    // single whitespace byte that separates the header from the pixel bytes; without it every
    // pixel would be read one byte off.
    std::ifstream in(File, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    // Three bytes a pixel, one per channel, which holds while the maximum is at most 255.
    std::vector<unsigned char> pixels(std::size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    QRect box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(std::size_t(y) * width + x) * 3];
            // A pixel counts as reddish when red is above 200 and green and blue are each below
            // 60. That tolerates the blending at the picture's edges.
            if (p[0] > 200 && p[1] < 60 && p[2] < 60)
                box |= QRect(x, y, 1, 1);
        }
    // On the 50.8-dpi renders below, one pixel is half a millimetre.
    return box;
}

// FillPattern is used here to give the empty buffer its Width × Height. Every pixel is then
// overwritten with {0, 0, 255}, which the print tests expect to come out as the reddish pixels
// that RedBox finds.
void FillRed(TGXPixelBuffer& Picture, std::int32_t Width, std::int32_t Height) {
    fixtures::FillPattern(Picture, Width, Height);
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x)
            Picture.Pixel(x, y) = {0, 0, 255};
}

// The page's size in points from pdfinfo ("Page size: 841.89 x 595.276 pts (A4)").
QSizeF PageSize(const QString& Info) {
    // For "Page size: 841.89 x 595.276 pts (A4)", mid(10) drops "Page size:". The words are then
    // "841.89", "x", "595.276" and so on, so words[0] and words[2] are the width and height. No
    // such line gives an empty size.
    for (const QString& line : Info.split('\n'))
        if (line.startsWith("Page size:")) {
            const QStringList words = line.mid(10).split(' ', Qt::SkipEmptyParts);
            if (words.size() >= 3)
                return {words[0].toDouble(), words[2].toDouble()};
        }
    return {};
}

using TOrientation = TGXPrintLayout::TOrientation;

// The tool is looked up before anything is printed, so a machine without poppler skips the test
// instead of failing it.
TEST_F(GXGraphicsPrint, ThePageHasThePictureWhereTheDialogPutIt) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    TGXPixelBuffer picture;
    FillRed(picture, 300, 150);
    const QString pdf = QString::fromStdString((FFolder / "page.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // An A4 sheet of 210 × 297 mm with 10 mm margins leaves 190 × 277 mm to print on.
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    // The user chose an upright page for the landscape picture.
    TGXGraphicsPrintForm form(nullptr, picture, 150, 150, printer, TOrientation::Portrait);
    form.Initialize();
    // At 150 dpi the picture is 50.8 × 25.4 mm, centred on the 190 × 277 mm printable area.
    EXPECT_NEAR(form.WidthEdit->value(), 50.8, 0.01);
    EXPECT_NEAR(form.LeftEdit->value(), 69.6, 0.01);
    // While the picture is centred, the position cannot be typed, so the check box is cleared
    // before left and top are set.
    EXPECT_FALSE(form.LeftEdit->isEnabled());
    form.CenterImageCheckBox->setChecked(false);
    form.LeftEdit->setValue(20);
    form.TopEdit->setValue(30);
    // Only the width's units change to centimetres. The height still reads millimetres, so 10 cm
    // at 2:1 shows as 50.
    form.WidthUnitsComboBox->setCurrentIndex(1); // cm
    form.WidthEdit->setValue(10);
    EXPECT_NEAR(form.HeightEdit->value(), 50, 0.01); // the proportions are kept
    // 100 mm printed over 50.8 mm natural width is 196.85 %.
    EXPECT_NEAR(form.ScaleEdit->value(), 196.85, 0.01);
    QString error;
    ASSERT_TRUE(form.Print(error)) << error.toStdString();

    const QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    // The picture is embedded at its own 300 × 150 pixels, not at a screen's size.
    const QStringList images = RunTool("pdfimages", {"-list", pdf}).split('\n');
    ASSERT_GE(images.size(), 3);
    EXPECT_EQ(images[2].split(' ', Qt::SkipEmptyParts).mid(3, 2), (QStringList{"300", "150"}));
    // At 2 pixels a millimetre: margins 10 mm plus 20 and 30 mm, 100 × 50 mm.
    const QString page = QString::fromStdString((FFolder / "page").string());
    // 50.8 dpi is 2 pixels a millimetre. -singlefile writes one file, adding the .ppm suffix read
    // next.
    RunTool("pdftoppm", {"-r", "50.8", "-singlefile", pdf, page});
    const QRect box = RedBox(page.toStdString() + ".ppm");
    EXPECT_NEAR(box.left(), 60, 1);
    EXPECT_NEAR(box.top(), 80, 1);
    EXPECT_NEAR(box.width(), 200, 1);
    EXPECT_NEAR(box.height(), 100, 1);
}

// No output file is set, since nothing is printed. Only the dialog's arithmetic is checked.
TEST_F(GXGraphicsPrint, FittingFillsThePrintableArea) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 400, 100);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // 400 × 100 pixels at 72 dpi is about 141.1 × 35.3 mm, well inside 190 × 277 mm, so fitting
    // starts off.
    TGXGraphicsPrintForm form(nullptr, picture, 72, 72, printer, TOrientation::Portrait);
    form.Initialize();
    EXPECT_FALSE(form.ScaleToFitMediaCheckBox->isChecked()) << "141 × 35 mm fit the page";
    form.ScaleToFitMediaCheckBox->setChecked(true);
    // At a 4:1 ratio the width binds: 190 mm wide gives 47.5 mm high. Centred vertically, top is
    // (277 − 47.5) / 2 = 114.75.
    EXPECT_NEAR(form.WidthEdit->value(), 190, 0.01);
    EXPECT_NEAR(form.HeightEdit->value(), 47.5, 0.01);
    EXPECT_NEAR(form.TopEdit->value(), (277 - 47.5) / 2, 0.01);
    // While fitting is on, the size cannot be typed.
    EXPECT_FALSE(form.WidthEdit->isEnabled());
    // Per cent of the picture's own size.
    form.WidthUnitsComboBox->setCurrentIndex(3);
    // Index 3 shows the size as a percentage of the natural 141.1 mm width: about 134.6.
    EXPECT_NEAR(form.WidthEdit->value(), 100 * 190 / (400 * 25.4 / 72), 0.01);
}

TEST_F(GXGraphicsPrint, ALargeLandscapePhotographPrintsFittedOnALandscapePage) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    // A 12-megapixel photograph stored at 72 dpi: 1507 × 1005 mm at 100 %.
    TGXPixelBuffer picture;
    // 4272 × 2848 pixels at 72 dpi is about 1507 × 1004.7 mm, far larger than the page either way
    // round.
    FillRed(picture, 4272, 2848);
    const QString pdf = QString::fromStdString((FFolder / "photo.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The printer starts upright, so the turn checked after Initialize comes from the form.
    ASSERT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    // No orientation is passed, so the form may turn the page to match the wide picture.
    TGXGraphicsPrintForm form(nullptr, picture, 72, 72, printer);
    form.Initialize();
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(form.ScaleToFitMediaCheckBox->isChecked());
    EXPECT_TRUE(form.CenterImageCheckBox->isChecked());
    EXPECT_FALSE(form.WidthEdit->isEnabled());
    // The 277 × 190 mm printable area of the turned page, its whole width used.
    EXPECT_NEAR(form.WidthEdit->value(), 277, 0.01);
    // The width binds on the turned 277 × 190 mm area: 277 / 1507 ≈ 0.1838, and 1004.7 × 0.1838 ≈
    // 184.67 mm. The top is (190 − 184.67) / 2 ≈ 2.67.
    EXPECT_NEAR(form.HeightEdit->value(), 184.67, 0.01);
    EXPECT_NEAR(form.LeftEdit->value(), 0, 0.01);
    EXPECT_NEAR(form.TopEdit->value(), 2.67, 0.01);
    EXPECT_FALSE(form.ChosenOrientation()) << "the page follows the picture, nobody chose";
    QString error;
    ASSERT_TRUE(form.Print(error)) << error.toStdString();

    const QString info = RunTool("pdfinfo", {pdf});
    const QSizeF page = PageSize(info);
    // Turned A4 in points is 841.89 × 595.28. pdfinfo reports the page as printed, not as first
    // set.
    EXPECT_NEAR(page.width(), 841.89, 0.5) << info.toStdString();
    EXPECT_NEAR(page.height(), 595.28, 0.5) << info.toStdString();
    const QStringList images = RunTool("pdfimages", {"-list", pdf}).split('\n');
    ASSERT_GE(images.size(), 3);
    EXPECT_EQ(images[2].split(' ', Qt::SkipEmptyParts).mid(3, 2), (QStringList{"4272", "2848"}));
    // At 2 pixels a millimetre the whole picture, inside the margins: 554 × 369 from (20, 25).
    const QString rendered = QString::fromStdString((FFolder / "photo").string());
    RunTool("pdftoppm", {"-r", "50.8", "-singlefile", pdf, rendered});
    const QRect box = RedBox(rendered.toStdString() + ".ppm");
    // At 2 pixels a millimetre: left 10 mm is 20 px, top 10 + 2.67 mm is about 25.3 px, and 277 ×
    // 184.67 mm is about 554 × 369.3 px.
    EXPECT_NEAR(box.left(), 20, 1);
    EXPECT_NEAR(box.top(), 25.3, 1);
    EXPECT_NEAR(box.width(), 554, 1);
    EXPECT_NEAR(box.height(), 369.3, 1);
}

TEST_F(GXGraphicsPrint, AnOrientationChosenInThePreviewStaysForTheNextPicture) {
    // upright is taller than wide at 200 × 300. small is wider than tall at 90 × 30.
    TGXPixelBuffer upright, small;
    fixtures::FillPattern(upright, 200, 300);
    fixtures::FillPattern(small, 90, 30);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((FFolder / "x.pdf").string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    std::optional<TOrientation> chosen;
    {
        TGXGraphicsPrintForm form(nullptr, upright, 72, 72, printer);
        form.Initialize();
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
        // The preview's landscape button, as the user clicks it.
        bool turned = false;
        // The zero-delay timer runs only once an event loop turns. The test expects that to happen
        // while PreviewButton->click() has not yet returned, with the preview dialog findable as a
        // child of the form.
        QTimer::singleShot(0, &form, [&] {
            auto* preview = form.findChild<QPrintPreviewDialog*>();
            // A failed ASSERT here leaves only the lambda, so the ASSERT on turned after the click
            // catches it as well.
            ASSERT_NE(preview, nullptr);
            // Every action captioned "Landscape" is triggered. The preview is then rejected, so
            // the orientation change is the only thing the preview hands back.
            for (QAction* action : preview->findChildren<QAction*>())
                if (action->text() == "Landscape") {
                    action->trigger();
                    turned = true;
                }
            preview->reject();
        });
        form.PreviewButton->click();
        ASSERT_TRUE(turned);
        EXPECT_EQ(form.ChosenOrientation(), TOrientation::Landscape);
        // After the turn, the layout measures the landscape printable width of 277 mm rather than
        // the upright 190 mm.
        EXPECT_NEAR(form.Layout().AreaWidth(), 277, 0.01) << "the turned page's area counts";
        // The choice outlives the form, which is destroyed at the end of the block, and is handed
        // to the next form as its orientation.
        chosen = form.ChosenOrientation();
    }
    // Another upright picture: the page stays as the user turned it.
    TGXGraphicsPrintForm next(nullptr, upright, 72, 72, printer, chosen);
    next.Initialize();
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(next.ChosenOrientation(), TOrientation::Landscape);
    // Without a choice the page turns with each picture, and turns back.
    printer.setPageOrientation(QPageLayout::Portrait);
    for (const TGXPixelBuffer* picture : {&small, &upright}) {
        TGXGraphicsPrintForm form(nullptr, *picture, 72, 72, printer);
        form.Initialize();
        EXPECT_EQ(printer.pageLayout().orientation(),
                  picture == &small ? QPageLayout::Landscape : QPageLayout::Portrait);
        // small is 31.75 × 10.6 mm and upright is about 70.6 × 105.8 mm at 72 dpi. Both print at
        // 100 %.
        EXPECT_FALSE(form.ScaleToFitMediaCheckBox->isChecked()) << "both fit the page";
        EXPECT_NEAR(form.ScaleEdit->value(), 100, 1e-9);
    }
}

// Every caption of the dialog: its title, group, labels, buttons and the units of its lists.
QStringList Captions(const QWidget& Form) {
    // Each child adds texts only by the first type it matches in the chain below. The list's order
    // follows findChildren, which the equality check at the end of the language test relies on
    // staying the same for an unchanged form.
    QStringList texts{Form.windowTitle()};
    for (const QObject* child : Form.findChildren<QObject*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(child))
            texts << label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child))
            texts << button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(child))
            texts << group->title();
        else if (const auto* box = qobject_cast<const QComboBox*>(child))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    }
    return texts;
}

TEST_F(GXGraphicsPrint, TheDialogSpeaksTheProgramsLanguageAndFollowsASwitch) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 30, 20);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    TGXGraphicsPrintForm form(nullptr, picture, 72, 72, printer);
    form.Initialize();
    const QStringList english = Captions(form);
    for (const char* caption : {"Print", "Position and Size", "Left:", "&Center Image",
                                "Scale to &Fit Media", "&Printer...", "Pre&view...", "in"})
        EXPECT_TRUE(english.contains(caption)) << caption;
    // An empty string in the list would mean some caption was left unset.
    EXPECT_FALSE(english.contains(QString())) << "every caption is set";

    struct TCase {
        std::uint16_t Language;
        // These texts may legitimately stay identical to an English caption. Every other caption
        // must change in the switched language.
        QStringList Same; // symbols both languages write alike
        const char* Sample;
    };
    const TCase cases[] = {
        {1031, {"mm", "cm", "%"}, "Position und Größe"},
        {1049, {"%"}, "Положение и размер"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        Localizer().SetLanguage(c.Language);
        const QStringList local = Captions(form);
        // A switch must neither add nor drop captions, only retranslate them.
        ASSERT_EQ(local.size(), english.size());
        for (const QString& text : local) {
            if (!c.Same.contains(text)) {
                EXPECT_FALSE(english.contains(text)) << text.toStdString();
            }
        }
        EXPECT_TRUE(local.contains(QString::fromUtf8(c.Sample)));
    }
    Localizer().SetLanguage(1033);
    // Switching back must reproduce the English captions exactly and in the same order.
    EXPECT_EQ(Captions(form), english);
}

TEST_F(GXGraphicsPrint, APrintWithoutAPrinterSaysSoAndLeavesThePrinterFreeForTheNext) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 30, 20);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat); // and no file: nothing is chosen
    TGXGraphicsPrintForm form(nullptr, picture, 72, 72, printer);
    form.Initialize();
    QString error;
    // A PDF printer with no output file counts as having no printer chosen.
    EXPECT_FALSE(form.Print(error));
    EXPECT_EQ(error.toStdString(), "The picture can't be printed: no printer is chosen.");

    struct TTry {
        std::filesystem::path File;
        bool Printed;
    };
    // A failure on a missing folder sits between two successes. The third print shows that the
    // failed attempt left the printer usable.
    const TTry tries[] = {
        {FFolder / "first.pdf", true},
        {FFolder / "no such folder" / "page.pdf", false}, // named in the message
        {FFolder / "second.pdf", true},
    };
    for (const TTry& t : tries) {
        const QString file = QString::fromStdString(t.File.string());
        printer.setOutputFileName(file);
        // The new file name must reach the printer before each print.
        ASSERT_EQ(printer.outputFileName(), file) << "the printer takes a new choice";
        error.clear();
        EXPECT_EQ(form.Print(error), t.Printed) << error.toStdString();
        EXPECT_EQ(std::filesystem::exists(t.File), t.Printed) << t.File;
        // A failed write names the file in quotes, and a successful print leaves the error empty.
        EXPECT_EQ(error, t.Printed ? QString() : "The file \"" + file + "\" can't be written.")
            << error.toStdString();
    }
}

TEST_F(GXGraphicsPrint, PaperTooSmallForItsMarginsIsRefusedRatherThanPrintedOffTheCorner) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 30, 20);
    struct TCase {
        double Margin; // millimetres on each side of 10 × 10 mm paper
        bool Printed;
    };
    // On 10 mm paper, 8 mm margins leave 10 − 16 < 0 mm and 5 mm margins leave exactly 0 mm, so
    // both are refused. 2 mm margins leave 6 mm and print.
    for (const TCase c : {TCase{8, false}, TCase{5, false}, TCase{2, true}}) {
        SCOPED_TRACE(c.Margin);
        const std::filesystem::path pdf =
            FFolder / ("margin" + std::to_string(int(c.Margin)) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        // The ASSERTs require Qt to accept even these margins, so the refusal must come from the
        // form, not from the printer.
        ASSERT_TRUE(printer.setPageSize(QPageSize(QSizeF(10, 10), QPageSize::Millimeter)));
        ASSERT_TRUE(printer.setPageMargins(QMarginsF(c.Margin, c.Margin, c.Margin, c.Margin),
                                           QPageLayout::Millimeter));
        TGXGraphicsPrintForm form(nullptr, picture, 72, 72, printer);
        form.Initialize();
        QString error;
        EXPECT_EQ(form.Print(error), c.Printed);
        EXPECT_EQ(std::filesystem::exists(pdf), c.Printed);
        EXPECT_EQ(error, c.Printed ? QString()
                                   : QStringLiteral("The paper is too small for its margins: "
                                                    "there is no room left to print on."))
            << error.toStdString();
    }
}

} // namespace

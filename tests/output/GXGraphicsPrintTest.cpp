// Printing through Qt's PDF printer: the page carries the picture at its full resolution, at the
// position and size chosen in the dialog (checked with poppler's tools).
#include "output/GXGraphicsPrint.h"

#include "support/GuiTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class GXGraphicsPrint : public TTempFolderTest, public TGuiFixture {};

QString RunTool(const QString& Program, const QStringList& Arguments) {
    QProcess process;
    process.start(Program, Arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The bounding box of the reddish pixels of a binary PPM page.
QRect RedBox(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    std::vector<unsigned char> pixels(std::size_t(width) * height * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    QRect box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &pixels[(std::size_t(y) * width + x) * 3];
            if (p[0] > 200 && p[1] < 60 && p[2] < 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(GXGraphicsPrint, ThePageHasThePictureWhereTheDialogPutIt) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 300, 150);
    for (std::int32_t y = 0; y < 150; ++y)
        for (std::int32_t x = 0; x < 300; ++x)
            picture.Pixel(x, y) = {0, 0, 255}; // red
    const QString pdf = QString::fromStdString((FFolder / "page.pdf").string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

    TGXGraphicsPrintForm form(nullptr, picture, 150, 150, printer);
    form.Initialize();
    // At 150 dpi the picture is 50.8 × 25.4 mm, centred on the 190 × 277 mm printable area.
    EXPECT_NEAR(form.WidthEdit->value(), 50.8, 0.01);
    EXPECT_NEAR(form.LeftEdit->value(), 69.6, 0.01);
    EXPECT_FALSE(form.LeftEdit->isEnabled());
    form.CenterImageCheckBox->setChecked(false);
    form.LeftEdit->setValue(20);
    form.TopEdit->setValue(30);
    form.WidthUnitsComboBox->setCurrentIndex(1); // cm
    form.WidthEdit->setValue(10);
    EXPECT_NEAR(form.HeightEdit->value(), 50, 0.01); // the proportions are kept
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
    RunTool("pdftoppm", {"-r", "50.8", "-singlefile", pdf, page});
    const QRect box = RedBox(page.toStdString() + ".ppm");
    EXPECT_NEAR(box.left(), 60, 1);
    EXPECT_NEAR(box.top(), 80, 1);
    EXPECT_NEAR(box.width(), 200, 1);
    EXPECT_NEAR(box.height(), 100, 1);
}

TEST_F(GXGraphicsPrint, FittingFillsThePrintableArea) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 400, 100);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    TGXGraphicsPrintForm form(nullptr, picture, 72, 72, printer);
    form.Initialize();
    form.ScaleToFitMediaCheckBox->setChecked(true);
    EXPECT_NEAR(form.WidthEdit->value(), 190, 0.01);
    EXPECT_NEAR(form.HeightEdit->value(), 47.5, 0.01);
    EXPECT_NEAR(form.TopEdit->value(), (277 - 47.5) / 2, 0.01);
    EXPECT_FALSE(form.WidthEdit->isEnabled());
    // Per cent of the picture's own size.
    form.WidthUnitsComboBox->setCurrentIndex(3);
    EXPECT_NEAR(form.WidthEdit->value(), 100 * 190 / (400 * 25.4 / 72), 0.01);
}

TEST_F(GXGraphicsPrint, APrintWithoutAPrinterSaysSoAndLeavesThePrinterFreeForTheNext) {
    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 30, 20);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat); // and no file: nothing is chosen
    TGXGraphicsPrintForm form(nullptr, picture, 72, 72, printer);
    form.Initialize();
    QString error;
    EXPECT_FALSE(form.Print(error));
    EXPECT_EQ(error.toStdString(), "The picture can't be printed: no printer is chosen.");

    struct TTry {
        std::filesystem::path File;
        bool Printed;
    };
    const TTry tries[] = {
        {FFolder / "first.pdf", true},
        {FFolder / "no such folder" / "page.pdf", false}, // named in the message
        {FFolder / "second.pdf", true},
    };
    for (const TTry& t : tries) {
        const QString file = QString::fromStdString(t.File.string());
        printer.setOutputFileName(file);
        ASSERT_EQ(printer.outputFileName(), file) << "the printer takes a new choice";
        error.clear();
        EXPECT_EQ(form.Print(error), t.Printed) << error.toStdString();
        EXPECT_EQ(std::filesystem::exists(t.File), t.Printed) << t.File;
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
    for (const TCase c : {TCase{8, false}, TCase{5, false}, TCase{2, true}}) {
        SCOPED_TRACE(c.Margin);
        const std::filesystem::path pdf =
            FFolder / ("margin" + std::to_string(int(c.Margin)) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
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

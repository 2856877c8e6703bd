// Importing from a scanner through the editor: the scan becomes an untitled, modified picture.
#include "app/GXMainForm.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXScanDialog.h"
#include "scan/GXScanner.h"
#include "support/GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The private scanner configuration is installed by the scan dialog's tests in this program.

// Answers the scan dialog once it shows: grey at Dpi, then Scan.
void ScanWhenTheDialogShows(int Dpi) {
    QTimer::singleShot(20, [Dpi] {
        auto* dialog = qobject_cast<TGXScanDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ScanWhenTheDialogShows(Dpi);
            return;
        }
        dialog->findChild<QComboBox*>("ModeComboBox")->setCurrentText("Gray");
        auto* resolutions = dialog->findChild<QComboBox*>("ResolutionComboBox");
        resolutions->setCurrentIndex(resolutions->findData(Dpi));
        dialog->findChild<QPushButton*>("ScanButton")->click();
    });
}

TEST(GXGraphicsEditorScan, AScanBecomesAnUntitledModifiedPictureOfTheDevicesSize) {
    TGuiFixture fixture;
    TMainForm* form = nullptr;
    TGXGraphicsEditor* editor = nullptr;
    fixture.Application().CreateForm(form);
    fixture.Application().CreateModule(editor);
    QStringList asked;
    fixture.Application().SetMessageBoxHandler([&](const QString& Text, const QString&, int) {
        asked << Text;
        return GXMessageBox::IdCancel;
    });
    form->show();

    std::int32_t width = 0, height = 0;
    {
        TGXScanner scanner;
        ASSERT_TRUE(scanner.Open("test:1"));
        ASSERT_TRUE(scanner.SetMode("Gray"));
        ASSERT_TRUE(scanner.SetResolution(50));
        ASSERT_TRUE(scanner.EstimatedSize(width, height));
    }
    ScanWhenTheDialogShows(50);
    ASSERT_TRUE(editor->ImportFromScanner("test:1"));
    TGXGraphicsDocument* document = editor->CurrentGraphicsDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetImageRect(), (TGXRect{0, 0, width, height}));
    EXPECT_TRUE(document->FileName().isEmpty());
    EXPECT_TRUE(document->Modified());
    const TBGRPixel pixel = document->GetImagePixels()->Pixel(width / 2, height / 2);
    EXPECT_TRUE(pixel.R == pixel.G && pixel.G == pixel.B);
    // Never lost without the question.
    EXPECT_FALSE(editor->CloseCurrent());
    EXPECT_EQ(asked.size(), 1);
    // Another import asks first; cancelled, it scans nothing and keeps the picture.
    QTimer::singleShot(2000, [] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close(); // only reached when the scan dialog wrongly showed
    });
    EXPECT_FALSE(editor->ImportFromScanner("test:1"));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(editor->CurrentGraphicsDocument(), document);
}

} // namespace

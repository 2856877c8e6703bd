// A save, a print or a host's write-back while a tool still shows a change it has not kept: the
// change is kept first, as the tool's OK keeps it, so that the output, the screen and the undo
// history agree.
#include "adjust/GXBrightnessContrastTool.h"
#include "editor/core/GXExchangeFile.h"
#include "output/GXGraphicsPrint.h"
#include "repair/tools/GXHandInpaintingTool.h"
#include "repair/tools/GXInpaintingTool.h"
#include "support/PixelChecks.h"
#include "support/ToolFixture.h"

#include <QPrinter>
#include <functional>
#include <gtest/gtest.h>

namespace {

class GXPendingChange : public TToolFixture {
protected:
    // Creates the tool modules and the print module before the settings are loaded. Turning off
    // the ask-to-save prompt keeps a save from stopping for a question. The recorded message texts
    // are what the last test counts.
    void SetUp() override {
        TToolFixture::SetUp();
        Application().CreateModule(Tone);
        Application().CreateModule(Hand);
        Application().CreateModule(Inpainting);
        Application().CreateModule(Print);
        HandHost();
        Application().LoadSettings();
        Editor->SetAskToSave(false);
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdOK;
        });
        // The form is shown and waited on until exposed, so the view has real geometry for
        // ImageToView and the mouse events.
        Form->resize(900, 700);
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    // A photograph's texture, at actual size, as it was opened.
    void Open() {
        TGXDocument* document = nullptr;
        ASSERT_TRUE(Editor->OpenFile(LUMIVEX_TEST_DATA "/stream-240x180.ppm", document, true));
        View = Editor->CurrentView();
        ASSERT_NE(View, nullptr);
        // Zoom is fixed at actual size before Original is taken, so every run starts from the same
        // view.
        Editor->Zoom().ActualSize();
        ASSERT_TRUE(Document().SavePictures(Original, nullptr));
    }
    // Converts image pixel coordinates to the view coordinates that the tool controls receive.
    TGXPoint At(std::int32_t X, std::int32_t Y) const {
        const QPoint p = View->ImageToView({X, Y});
        return {p.x(), p.y()};
    }
    // Makes the tool current, then moves, presses and releases at one point. The move comes first
    // so the control already has a position at the press. DoIdle then runs the application's idle
    // work before the test looks.
    void Click(TGXGraphicsTool& Tool, std::int32_t X, std::int32_t Y) {
        Editor->Tools().SetCurrentTool(&Tool);
        auto& control = *dynamic_cast<TGXBrushToolControl*>(Tool.Controls(0));
        control.MouseMove({}, At(X, Y));
        control.MouseDown(Qt::LeftButton, {}, At(X, Y));
        control.MouseUp(Qt::LeftButton, {}, At(X, Y));
        Application().DoIdle();
    }
    // The history position: 1 after exactly one kept change on a freshly opened document.
    int Steps() const { return Document().History().Position(); }

    // A tool's change shown but not kept, and the tool's own way of taking it back.
    struct TPending {
        const char* Name;
        std::function<void()> Show;
        std::function<void()> Cancel;
    };
    // Three pendings, in an order the last test relies on: index 2 is the hand fill.
    std::vector<TPending> Pendings() {
        return {
            {"brightness and contrast moved",
             [this] {
                 Editor->Tools().SetCurrentTool(Tone);
                 Tone->SetBrightness(40);
             },
             [this] {
                 Tone->Cancel();
             }},
            {"an inpainting candidate shown", [this] { Click(*Inpainting, 120, 90); },
             [this] {
                 Inpainting->Cancel();
             }},
            {"a hand inpainting fill shown",
             [this] {
                 Click(*Hand, 60, 60);
                 auto& control = *dynamic_cast<TGXBrushToolControl*>(Hand->Controls(0));
                 // A click then a move, without a second click, leaves the fill shown but not
                 // kept. The last test checks this through Picking.
                 control.MouseMove({}, At(150, 100));
             },
             [this] {
                 Hand->Cancel();
             }},
        };
    }

    TGXBrightnessContrastTool* Tone = nullptr;
    TGXHandInpaintingTool* Hand = nullptr;
    TGXInpaintingTool* Inpainting = nullptr;
    TGXGraphicsPrintModule* Print = nullptr;
    TGXPixelBuffer Original;
    QStringList Said;
};

// Loads a saved picture. The format it reports is not used.
void Load(const std::string& File, TGXPixelBuffer& Pixels) {
    std::int32_t format = 0;
    EXPECT_TRUE(GXLoadPicture(File, Pixels, format)) << File;
}

// Converts to RGB888, then stores each pixel as p[2], p[1], p[0], which swaps the red and blue
// bytes for the BGR24 buffer.
void PixelsOf(const QImage& Image, TGXPixelBuffer& Pixels) {
    EXPECT_TRUE(Pixels.SetFormatAndBounds(fmtBGR24, {0, 0, Image.width(), Image.height()}));
    const QImage rgb = Image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar* p = rgb.constScanLine(y) + 3 * x;
            Pixels.Pixel(x, y) = {p[2], p[1], p[0]};
        }
}

// Runs every output against every pending, six runs in all. Open reloads the picture each time, so
// the runs do not affect one another.
TEST_F(GXPendingChange, ASaveOrAPrintKeepsTheChangeShownAsOneStepFirst) {
    struct TOutput {
        const char* Name;
        // Written gets what was written or handed to the printer.
        std::function<void(TGXPixelBuffer& Written)> Run;
        bool Saves;
    };
    const std::string file = (FFolder / "saved.png").string();
    const TOutput outputs[] = {
        {"save",
         [&](TGXPixelBuffer& Written) {
             QString reason;
             EXPECT_TRUE(Editor->SaveCurrentAs(QString::fromStdString(file), reason))
                 << reason.toStdString();
             Load(file, Written);
         },
         true},
        {"print",
         [&](TGXPixelBuffer& Written) {
             const std::unique_ptr<TGXGraphicsPrintForm> form = Print->CreateForm();
             ASSERT_NE(form, nullptr);
             PixelsOf(form->Picture(), Written);
         },
         false},
    };
    for (const TOutput& output : outputs)
        for (const TPending& pending : Pendings()) {
            SCOPED_TRACE(std::string(pending.Name) + ", then " + output.Name);
            Open();
            pending.Show();
            // Preconditions: the change is visible and the tool's operation is still open.
            ASSERT_FALSE(SamePixels(Image(), Original));
            ASSERT_TRUE(Document().OperationActive());
            TGXPixelBuffer written;
            output.Run(written);
            EXPECT_TRUE(SamePixels(written, Image())) << "the output is what the screen shows";
            EXPECT_FALSE(SamePixels(Image(), Original)) << "and the change stays";
            EXPECT_FALSE(Document().OperationActive());
            EXPECT_EQ(Steps(), 1) << "one undo step";
            // Saving clears the modified mark, while printing leaves the kept change unsaved.
            EXPECT_EQ(Document().Modified(), !output.Saves);
            // The tool has nothing left to take back.
            pending.Cancel();
            EXPECT_TRUE(SamePixels(written, Image()));
            EXPECT_EQ(Document().Modified(), !output.Saves);
            // One undo brings back the original, which shows the change became exactly one step.
            Editor->Undo();
            EXPECT_TRUE(SamePixels(Image(), Original));
        }
}

// Marking a bad region shows the marks inverted on the image. Saving writes the untouched picture,
// leaves bad-region mode, keeps the marks and leaves the document unmodified.
TEST_F(GXPendingChange, TheInvertedLookOfTheBadRegionIsNeverSaved) {
    Open();
    Inpainting->SetSelectBadMode(true);
    Click(*Inpainting, 60, 60);
    ASSERT_FALSE(SamePixels(Image(), Original)) << "the marks show inverted";
    const std::string file = (FFolder / "saved.png").string();
    QString reason;
    ASSERT_TRUE(Editor->SaveCurrentAs(QString::fromStdString(file), reason));
    TGXPixelBuffer saved;
    Load(file, saved);
    EXPECT_TRUE(SamePixels(saved, Original));
    EXPECT_TRUE(SamePixels(Image(), Original));
    EXPECT_FALSE(Inpainting->SelectBadMode());
    EXPECT_NE(Inpainting->BadRegion().At(60, 60), 0) << "the marks themselves stay";
    EXPECT_FALSE(Document().Modified());
}

TEST_F(GXPendingChange, TheHostsOkKeepsTheFillShownEvenWhenTheWriteBackFails) {
    TGXPixelBuffer picture;
    Load(LUMIVEX_TEST_DATA "/stream-240x180.ppm", picture);
    const std::string host = (FFolder / "host.tmp").string();
    // The host file is created empty, then filled with the picture in the exchange format, before
    // it is opened.
    fixtures::WriteBytes(host, {});
    ASSERT_TRUE(WriteExchange(host, picture));
    Editor->OpenCommandLineFile({QString::fromStdString(host)});
    // Opening an exchange file puts the editor in plugin mode, where PluginOK writes back to the
    // host.
    ASSERT_TRUE(Editor->PluginMode());
    View = Editor->CurrentView();
    Editor->Zoom().ActualSize();
    ASSERT_TRUE(Document().SavePictures(Original, nullptr));
    Pendings()[2].Show();
    ASSERT_TRUE(Hand->Picking());
    TGXPixelBuffer shown;
    // Records the pixels with the fill shown, for comparison after each OK.
    ASSERT_TRUE(Document().SavePictures(shown, nullptr));

    // The host's file is gone: the window stays open with the fill kept, ready to try again.
    std::filesystem::remove(host);
    Editor->PluginOK(nullptr);
    // The failed write-back is reported by exactly one message.
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Hand->Picking()) << "kept as a second click keeps it";
    EXPECT_FALSE(Document().OperationActive());
    EXPECT_EQ(Steps(), 1);
    EXPECT_TRUE(SamePixels(Image(), shown));
    EXPECT_TRUE(Document().Modified());

    // With the file back, the second OK succeeds. The host reads the pixels that were shown, and
    // the exit code is 0.
    fixtures::WriteBytes(host, {});
    Editor->PluginOK(nullptr);
    TGXPixelBuffer back;
    ASSERT_TRUE(ReadExchange(host, back));
    EXPECT_TRUE(SamePixels(back, shown));
    EXPECT_EQ(Application().ExitCode(), 0);
}

} // namespace

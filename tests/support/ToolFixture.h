#pragma once

// The main window with the graphics editor (and its hand tool) and the tool panel, shown on the
// offscreen platform, with a picture opened into a view: the stage of the tool tests.
#include "app/GXMainForm.h"
#include "editor/GXGraphicsDocument.h"
#include "editor/GXGraphicsEditor.h"
#include "editor/GXGraphicsTool.h"
#include "editor/GXGraphicsView.h"
#include "editor/GXToolHost.h"
#include "editor/GXToolPanel.h"
#include "editor/GXZoomCommands.h"
#include "gxl/imaging/GXGPUtils.h"
#include "support/GuiTestSupport.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QTest>
#include <algorithm>

class TToolFixture : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().SetTitle("Lumivex");
        Application().CreateForm(Form);
        Application().CreateModule(Editor);
        Application().CreateModule(Panel);
    }

    // Shows the window (after the tools are made) and opens a Width × Height picture of one
    // colour, or of the test pattern when Colour is null; with Alpha (of that size) as its
    // opacity.
    TGXGraphicsView* ShowWithPicture(std::int32_t Width, std::int32_t Height,
                                     const TBGRPixel* Colour = nullptr,
                                     const TGXAlphaPlane* Alpha = nullptr) {
        Form->resize(900, 700);
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        TGXPixelBuffer picture;
        fixtures::FillPattern(picture, Width, Height);
        if (Colour)
            for (std::int32_t y = 0; y < Height; ++y)
                for (std::int32_t x = 0; x < Width; ++x)
                    picture.Pixel(x, y) = *Colour;
        const std::string path = (FFolder / "picture.png").string();
        EXPECT_TRUE(GXSavePicture(picture, path, gxsPNG, 0, nullptr, Alpha));
        TGXDocument* document = nullptr;
        EXPECT_TRUE(Editor->OpenFile(QString::fromStdString(path), document, true));
        View = Editor->CurrentView();
        return View;
    }

    TGXGraphicsDocument& Document() const { return View->Document(); }
    TGXPixels& Image() const { return *Document().GetImagePixels(); }

    // Hands the editor's tool host to every tool made since, as the program does before it
    // sets them up.
    void HandHost() {
        GXForEachGraphicsTool([this](TGXGraphicsTool& Tool) {
            if (!Tool.Host())
                Tool.SetHost(Editor->ToolHost());
        });
    }

    TMainForm* Form = nullptr;
    TGXGraphicsEditor* Editor = nullptr;
    TGXToolPanelModule* Panel = nullptr;
    TGXGraphicsView* View = nullptr;
};

// A key press or release as the windowing system sends it, auto-repeated or not.
inline void SendKey(QWidget& Target, QEvent::Type Type, int Key, bool AutoRepeat = false) {
    QKeyEvent event(Type, Key, Qt::NoModifier, QString(), AutoRepeat);
    QCoreApplication::sendEvent(&Target, &event);
}

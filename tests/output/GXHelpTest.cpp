// The help pages in the program's own window: context numbers, languages, the English fallback,
// a missing help folder, and Getting Started at the first start only.
#include "output/GXHelp.h"

#include "app/GXMainForm.h"
#include "support/GuiTestSupport.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QTextBrowser>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class GXHelp : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().CreateForm(Form);
        Application().CreateModule(Help);
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdOK;
        });
        for (const char* file : {"en/index.html", "en/getting-started.html", "en/ordering.html",
                                 "de/index.html", "de/getting-started.html"}) {
            std::filesystem::create_directories((FFolder / file).parent_path());
            std::ofstream(FFolder / file) << "<html><body><p>" << file << " text</p></body></html>";
        }
        Help->SetHelpFolder(QString::fromStdString(FFolder.string()));
    }
    QString Shown() const {
        return Help->Window()->Browser().source().toLocalFile().mid(int(FFolder.string().size()));
    }

    TMainForm* Form = nullptr;
    TGXHelp* Help = nullptr;
    QStringList Said;
};

TEST_F(GXHelp, ContextNumbersOpenTheirPagesInTheLanguageWithTheEnglishFallback) {
    EXPECT_EQ(Help->ContentsMenuItem->shortcut(), QKeySequence(Qt::Key_F1));
    ASSERT_TRUE(Help->ShowHelp(20, 1031));
    EXPECT_EQ(Shown(), "/de/getting-started.html");
    EXPECT_TRUE(Help->Window()->isVisible());
    EXPECT_TRUE(Help->Window()->Browser().toPlainText().contains("de/getting-started.html"));
    ASSERT_TRUE(Help->ShowHelp(40, 1031)); // no German page
    EXPECT_EQ(Shown(), "/en/ordering.html");
    ASSERT_TRUE(Help->ShowHelp(0, 1049)); // no Russian pages
    EXPECT_EQ(Shown(), "/en/index.html");
    // Search within the page.
    EXPECT_TRUE(Help->Window()->Find("text"));
    EXPECT_FALSE(Help->Window()->Find("absent"));
    EXPECT_TRUE(Said.isEmpty());
}

TEST_F(GXHelp, AMissingHelpFolderIsSaidAndNothingElseHappens) {
    Help->SetHelpFolder(QString::fromStdString((FFolder / "gone").string()));
    EXPECT_FALSE(Help->ShowHelp(0, 1033));
    ASSERT_EQ(Said.size(), 1);
    EXPECT_TRUE(Said[0].contains("gone")) << Said[0].toStdString();
    EXPECT_EQ(Help->Window(), nullptr);
}

TEST_F(GXHelp, GettingStartedOpensAtTheFirstStartOnly) {
    ASSERT_TRUE(Help->ShowGettingStarted());
    Help->Start();
    QCoreApplication::processEvents();
    ASSERT_NE(Help->Window(), nullptr);
    EXPECT_EQ(Shown(), "/en/getting-started.html");
    EXPECT_FALSE(Help->ShowGettingStarted()); // saved with the settings: not again
}

} // namespace

// An empty window says how to start: the text shows in the middle of the work area while no
// picture is open and goes with one, in the current language, and its links open the open
// dialog and the demonstration browser.
#include "editor/GXStartHint.h"

#include "app/GXMainForm.h"
#include "demo/GXDemonstration.h"
#include "demo/GXDemonstrationForm.h"
#include "editor/GXDialogs.h"
#include "editor/GXGraphicsEditor.h"
#include "gxl/imaging/GXGPUtils.h"
#include "program/Model.h"
#include "support/GuiTestSupport.h"
#include "support/ModalWatcher.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class GXStartHintTest : public TTempFolderTest, public TGuiFixture {
protected:
    void SetUp() override {
        TTempFolderTest::SetUp();
        Application().SetMessageBoxHandler(
            [](const QString&, const QString&, int) { return GXMessageBox::IdNo; });
        Application().CreateForm(Module);
        Application().LoadSettings();
        Application().DiscardQueuedCalls(GXDemonstration);
        Hint = Application().FindInterface<TGXStartHint>();
        ASSERT_NE(Hint, nullptr);
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
    }
    // The class name of the modal dialog Link opens (closed again at once), or empty.
    QString DialogOpenedBy(const QString& Link) {
        QString opened;
        const TModalWatcher watcher([&](QWidget& Modal) {
            opened = QString::fromLatin1(Modal.metaObject()->className());
            Modal.close();
        });
        emit Hint->Label()->linkActivated(Link);
        return opened;
    }

    TGXStartHint* Hint = nullptr;
};

} // namespace

TEST_F(GXStartHintTest, ShownWithoutAPictureInTheMiddleAndGoneWithOne) {
    QLabel* label = Hint->Label();
    ASSERT_NE(label, nullptr);
    const QString text = label->text();
    for (const char* part : {"No picture is open.", "Open a picture", "(Ctrl+O)",
                             "Drop a picture here", "Watch a demonstration"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in " << text.toStdString();
    EXPECT_TRUE(label->isVisible());
    QWidget* workspace = MainForm->centralWidget();
    const QPoint middle = label->geometry().center() - workspace->rect().center();
    EXPECT_LE(std::abs(middle.x()), 2);
    EXPECT_LE(std::abs(middle.y()), 2);

    TGXPixelBuffer picture;
    fixtures::FillPattern(picture, 40, 30);
    const std::string file = (FFolder / "p.png").string();
    ASSERT_TRUE(GXSavePicture(picture, file, gxsPNG));
    TGXDocument* document = nullptr;
    ASSERT_TRUE(GXGraphicsEditor()->OpenFile(QString::fromStdString(file), document, false));
    // At once, not at the next idle moment: the view has the work area to itself.
    EXPECT_FALSE(label->isVisible());
    Application().DoIdle();
    EXPECT_FALSE(label->isVisible());
    ASSERT_TRUE(GXGraphicsEditor()->CloseCurrent());
    EXPECT_TRUE(label->isVisible());
    Application().DoIdle();
    EXPECT_TRUE(label->isVisible());
}

TEST_F(GXStartHintTest, TheLinksOpenTheOpenDialogAndTheDemonstrationBrowser) {
    EXPECT_EQ(DialogOpenedBy("open"),
              QString::fromLatin1(TGXOpenDialog::staticMetaObject.className()));
    EXPECT_EQ(DialogOpenedBy("demonstrations"),
              QString::fromLatin1(TGXDemonstrationForm::staticMetaObject.className()));
    EXPECT_EQ(GXEditor->DocumentCount(), 0);
    EXPECT_TRUE(Hint->Label()->isVisible());
}

TEST_F(GXStartHintTest, TheTextFollowsTheLanguage) {
    Localizer().SetLanguage(1031);
    EXPECT_TRUE(Hint->Label()->text().contains(QString::fromUtf8("Bild öffnen")));
    EXPECT_TRUE(Hint->Label()->text().contains("Eine Demonstration ansehen"));
    Localizer().SetLanguage(1049);
    EXPECT_TRUE(Hint->Label()->text().contains(QString::fromUtf8("Открыть изображение")));
    EXPECT_TRUE(Hint->Label()->text().contains(QString::fromUtf8("Посмотреть демонстрацию")));
}

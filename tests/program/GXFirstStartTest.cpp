// The program's first start on the offscreen platform: one dialog, the demonstration browser,
// over the main window and nothing else; its Getting Started button closes it and opens that
// page in front of the main window.
#include "app/GXMainForm.h"
#include "demo/GXDemonstration.h"
#include "demo/GXDemonstrationForm.h"
#include "output/GXHelp.h"
#include "output/GXHelpBrowser.h"
#include "program/Model.h"
#include "support/GuiTestSupport.h"
#include "support/ModalWatcher.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The program's visible windows other than the main window.
QList<QWidget*> OtherWindows() {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != MainForm && widget->isVisible() && widget->isWindow())
            windows << widget;
    return windows;
}

} // namespace

TEST(GXFirstStart, OneDialogOverTheMainWindowWhoseGettingStartedButtonOpensThePage) {
    TGuiFixture fixture;
    TGXApplication& application = fixture.Application();
    QStringList said;
    application.SetMessageBoxHandler([&said](const QString& Text, const QString&, int) {
        said << Text;
        return GXMessageBox::IdOK;
    });
    application.CreateForm(Module);
    auto* help = application.FindInterface<TGXHelp>();
    ASSERT_NE(help, nullptr);
    help->SetHelpFolder(QStringLiteral(LUMIVEX_SOURCE_HELP));
    // What Run does: settings (none yet), the window, then the event loop's queued calls.
    application.LoadSettings();
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));

    // What shows while the first dialog is up (it is gone once it has been answered).
    struct TSeen {
        int Windows = 0;
        bool Browser = false;
        bool OverMainWindow = false;
        bool Modal = false;
        bool Centred = false;
    };
    std::optional<TSeen> seen;
    {
        const TModalWatcher watcher([&](QWidget& Modal) {
            const QList<QWidget*> windows = OtherWindows();
            seen =
                TSeen{int(windows.size()), qobject_cast<TGXDemonstrationForm*>(&Modal) != nullptr,
                      Modal.parentWidget() == MainForm, Modal.isModal(),
                      MainForm->frameGeometry().contains(Modal.frameGeometry().center())};
            auto* button = Modal.findChild<QPushButton*>(QStringLiteral("GettingStartedButton"));
            if (button)
                button->click();
            else
                Modal.close();
        });
        for (int i = 0; i < 20 && application.QueuedCallCount() > 0; ++i)
            QCoreApplication::sendPostedEvents(MainForm, GXQueuedCallEvent);
    }

    ASSERT_TRUE(seen.has_value()) << "no dialog opened at the first start";
    EXPECT_EQ(seen->Windows, 1);
    EXPECT_TRUE(seen->Browser);
    EXPECT_TRUE(seen->OverMainWindow);
    EXPECT_TRUE(seen->Modal);
    EXPECT_TRUE(seen->Centred);

    // Afterwards the browser is gone and the page shows, over the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    TGXHelpWindow* window = help->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(OtherWindows(), QList<QWidget*>{window});
    EXPECT_EQ(window->parentWidget(), MainForm);
    EXPECT_TRUE(window->Browser().source().toLocalFile().endsWith("/en/getting-started.html"))
        << window->Browser().source().toString().toStdString();
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
}

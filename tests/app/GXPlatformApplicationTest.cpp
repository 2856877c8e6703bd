// An exception escaping an event handler (a failed allocation above all) is said in a message
// box in the program's language; the event loop goes on and the open picture stays as it was.
// The program's own Qt application object runs these tests, on the offscreen platform.
#include "app/GXPlatformApplication.h"

#include "support/PixelChecks.h"
#include "support/ToolFixture.h"

#include <QDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace {

// Fails while it handles one kind of event, as a handler deep inside the program might.
class TFailingFilter : public QObject {
public:
    TFailingFilter(QEvent::Type Type, std::function<void()> Fail)
        : FType(Type), FFail(std::move(Fail)) {}

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == FType)
            FFail();
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FFail;
};

class GXPlatformApplication : public TToolFixture {
protected:
    void SetUp() override {
        TToolFixture::SetUp();
        ShowWithPicture(64, 48);
        Application().SetMessageBoxHandler([this](const QString& Text, const QString&, int) {
            Said << Text;
            return GXMessageBox::IdOK;
        });
    }

    // Runs the event loop until Work has run and the loop is idle again; its exit code.
    static int RunLoop(const std::function<void()>& Work) {
        QTimer::singleShot(0, [Work] {
            Work();
            // Not quit(), which asks the windows to close.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        });
        return QCoreApplication::exec();
    }

    bool PictureAsOpened() const {
        TGXPixelBuffer expected;
        fixtures::FillPattern(expected, 64, 48);
        return Editor->DocumentCount() == 1 && !Document().Modified() &&
               SamePixels(Image(), expected);
    }

    QStringList Said;
};

TEST_F(GXPlatformApplication, AFailedHandlerIsSaidAndThePictureStaysOpen) {
    const QEvent::Type failing = QEvent::Type(QEvent::registerEventType());
    struct TCase {
        const char* What;
        std::uint16_t Language;
        std::function<void()> Fail;
        const char* Said;
    };
    const TCase cases[] = {
        {"memory, an event filter", 1033, [] { throw std::bad_alloc(); }, "not enough memory"},
        {"memory, in German", 1031, [] { throw std::bad_alloc(); }, "reichte der Speicher nicht"},
        {"another failure", 1033, [] { throw std::runtime_error("disk gone"); }, "(disk gone)"},
        {"not an exception class", 1049, [] { throw 42; }, "(?)"},
    };
    for (const TCase& c : cases) {
        Localizer().SetLanguage(c.Language);
        Said.clear();
        TFailingFilter filter(failing, c.Fail);
        Form->installEventFilter(&filter);
        testing::internal::CaptureStderr();
        const int code =
            RunLoop([this, failing] { QCoreApplication::postEvent(Form, new QEvent(failing)); });
        testing::internal::GetCapturedStderr();
        Form->removeEventFilter(&filter);
        EXPECT_EQ(code, 0) << c.What;
        ASSERT_EQ(Said.size(), 1) << c.What;
        EXPECT_TRUE(Said[0].contains(c.Said)) << c.What << ": " << Said[0].toStdString();
        EXPECT_TRUE(PictureAsOpened()) << c.What;
    }
    Localizer().SetLanguage(1033);
}

TEST_F(GXPlatformApplication, AFailedQueuedSlotIsSaidAndTheLoopGoesOn) {
    bool later = false;
    testing::internal::CaptureStderr();
    const int code = RunLoop([this, &later] {
        QMetaObject::invokeMethod(
            Form, [] { throw std::bad_alloc(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            Form, [&later] { later = true; }, Qt::QueuedConnection);
    });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(later) << "the next event still ran";
    EXPECT_EQ(Said.size(), 1);
    EXPECT_TRUE(PictureAsOpened());
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString config =
        QDir::temp().filePath(QStringLiteral("lumivex-event-loop-tests-%1").arg(::getpid()));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    TGXPlatformApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(config).removeRecursively();
    return result;
}

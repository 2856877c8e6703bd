/*
 * Runs every Google Test case under one QApplication, with a configuration directory of this
 * process's own that is emptied before the run and removed after.
 */
#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // Window tests run without a display, and never touch the user's settings.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString config =
        QDir::temp().filePath(QStringLiteral("lumivex-gui-tests-%1").arg(::getpid()));
    QDir(config).removeRecursively();
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());

    // The application is made before InitGoogleTest so that Qt takes its own options out of argv
    // first.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QDir(config).removeRecursively();
    return result;
}

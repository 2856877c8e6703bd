#include "app/GXBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// The override cursor's shape, or ArrowCursor when there is none.
Qt::CursorShape Shown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// The hourglass for as long as a scope lives; each scope puts back what it found, whether no
// override, an outer scope's or another cursor of the program's.
TEST(GXBusyCursor, ShowsTheHourglassForItsScopeAndPutsBackWhatWasBefore) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const TGXBusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        {
            const TGXBusyCursor inner;
            EXPECT_EQ(Shown(), Qt::WaitCursor);
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the outer scope still lives";
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        const TGXBusyCursor busy;
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(Shown(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

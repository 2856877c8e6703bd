// The about box: labels laid out from the table in proportion to the logo's width, links showing
// their host, tabs filtering their labels, Escape and Enter closing.
#include "output/GXAbout.h"
#include "support/GuiTestSupport.h"

#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GXAboutForm : public testing::Test, public TGuiFixture {};

std::vector<TGXLabelSpec> Table() {
    using L = TGXLabelSpec;
    return {
        {0, "Version", L::Bold, 16, 90, 0, 0, 0, -1},
        {0, "3.1", L::Bold | L::SameLine, 0, 0, 0, 0, 0, -1},
        {0, "Website", L::Colon | L::RightAligned, 16, 126, 75, 0, 0, 0},
        {0, "scheme://host/page", L::Link | L::SameLine, 0, 0, 0, 0, 0, 0},
        {0, "On the second tab", 0, 16, 126, 0, 0, 0, 1},
        {0, "Notice", 0, 16, 275, 0, 0, 0, -1},
    };
}

TEST_F(GXAboutForm, LabelsScaleWithTheLogoAndLinksShowTheirHost) {
    TGXAboutForm form(nullptr, Table(), ":/glyphs/AboutLogo.svg");
    ASSERT_EQ(form.Background().LogoWidth(), 499);
    form.LayOut(499);
    const std::vector<QLabel*>& labels = form.Labels();
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[0]->pos(), QPoint(16, 90));
    EXPECT_EQ(labels[2]->geometry(), QRect(16, 126, 75, labels[2]->height()));
    EXPECT_EQ(labels[2]->text(), "Website:");
    EXPECT_TRUE(labels[3]->text().contains(">host<")) << labels[3]->text().toStdString();
    EXPECT_EQ(labels[3]->toolTip(), "scheme://host/page");
    // The link follows the label before it on its line.
    EXPECT_EQ(labels[3]->y(), labels[2]->y());
    EXPECT_GT(labels[3]->x(), labels[2]->geometry().right());
    EXPECT_EQ(labels[5]->pos(), QPoint(16, 275));

    form.LayOut(998); // twice as wide: every placed position and size twice as large
    EXPECT_EQ(form.Labels()[0]->pos(), QPoint(32, 180));
    EXPECT_EQ(form.Labels()[2]->geometry().topLeft(), QPoint(32, 252));
    EXPECT_EQ(form.Labels()[2]->width(), 150);
    EXPECT_EQ(form.Labels()[5]->pos(), QPoint(32, 550));
}

TEST_F(GXAboutForm, TabsShowTheirLabelsAndKeysClose) {
    TGXAboutForm form(nullptr, Table(), ":/glyphs/AboutLogo.svg");
    form.show();
    ASSERT_EQ(form.Tabs().count(), 2); // a row of tab 1 made the second tab
    const std::vector<QLabel*>& labels = form.Labels();
    EXPECT_TRUE(labels[2]->isVisible());
    EXPECT_FALSE(labels[4]->isVisible());
    form.Tabs().setCurrentIndex(1);
    EXPECT_FALSE(labels[2]->isVisible());
    EXPECT_TRUE(labels[4]->isVisible());
    EXPECT_TRUE(labels[5]->isVisible()); // every tab
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        form.show();
        QTest::keyClick(&form, Qt::Key(key));
        EXPECT_FALSE(form.isVisible()) << key;
    }
}

} // namespace

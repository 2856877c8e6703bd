// The about box: labels laid out from the table in proportion to the logo's width, links showing
// their host, tabs filtering their labels, long texts kept inside the box, Close, Escape and
// Enter closing.
#include "output/GXAbout.h"
#include "support/GuiTestSupport.h"
#include "support/LookChecks.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Adds no members of its own; each test builds its form on what the two bases provide.
class GXAboutForm : public testing::Test, public TGuiFixture {};

// Each row becomes one label, in row order, so labels[i] below is row i. The first two numbers
// after the flags are the position, and the third is a width where one is given. The last number
// is the tab: 0 and 1 name a tab, and -1 shows the row on every tab. SameLine rows give no
// position and are placed after the label before them.
std::vector<TGXLabelSpec> Table() {
    using L = TGXLabelSpec;
    // Six rows: the tests index labels 0 to 5 and assert that exactly six were made.
    return {
        {0, "Version", L::Bold, 16, 90, 0, 0, 0, -1},
        {0, "3.1", L::Bold | L::SameLine, 0, 0, 0, 0, 0, -1},
        {0, "Website", L::Colon | L::RightAligned, 16, 126, 75, 0, 0, 0},
        {0, "scheme://host/page", L::Link | L::SameLine, 0, 0, 0, 0, 0, 0},
        {0, "On the second tab", 0, 16, 126, 0, 0, 0, 1},
        {0, "Notice", 0, 16, 275, 0, 0, 0, -1},
    };
}

// At LayOut(499) the scale is 1, so table coordinates come out unchanged. At LayOut(998) every
// placed coordinate doubles, for example 16 to 32, 90 to 180, 126 to 252, 75 to 150 and 275 to
// 550.
TEST_F(GXAboutForm, LabelsScaleWithTheLogoAndLinksShowTheirHost) {
    TGXAboutForm form(nullptr, Table(), ":/glyphs/AboutLogo.svg");
    // The table's coordinates are in the logo's units, so laying out at this width is the unscaled
    // case checked first.
    ASSERT_EQ(form.Background().LogoWidth(), 499);
    form.LayOut(499);
    const std::vector<QLabel*>& labels = form.Labels();
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[0]->pos(), QPoint(16, 90));
    // The row fixes x, y and width but no height, so the label's own height is used for the fourth
    // value.
    EXPECT_EQ(labels[2]->geometry(), QRect(16, 126, 75, labels[2]->height()));
    // The Colon flag adds the ':' that the table's text lacks.
    EXPECT_EQ(labels[2]->text(), "Website:");
    // The link is rich text whose visible part is only the URL's host, so ">host<" is that text
    // between its tags. The full URL is kept in the tool tip.
    EXPECT_TRUE(labels[3]->text().contains(">host<")) << labels[3]->text().toStdString();
    EXPECT_EQ(labels[3]->toolTip(), "scheme://host/page");
    // The link follows the label before it on its line.
    EXPECT_EQ(labels[3]->y(), labels[2]->y());
    // A SameLine label starts to the right of the previous label's right edge, on the same y.
    EXPECT_GT(labels[3]->x(), labels[2]->geometry().right());
    EXPECT_EQ(labels[5]->pos(), QPoint(16, 275));

    form.LayOut(998); // twice as wide: every placed position and size twice as large
    EXPECT_EQ(form.Labels()[0]->pos(), QPoint(32, 180));
    EXPECT_EQ(form.Labels()[2]->geometry().topLeft(), QPoint(32, 252));
    EXPECT_EQ(form.Labels()[2]->width(), 150);
    EXPECT_EQ(form.Labels()[5]->pos(), QPoint(32, 550));
}

// isVisible needs the form shown, so show() comes before the visibility checks.
TEST_F(GXAboutForm, TabsShowTheirLabelsAndKeysClose) {
    TGXAboutForm form(nullptr, Table(), ":/glyphs/AboutLogo.svg");
    form.show();
    // The highest tab number in the table is 1, which gives two tabs, 0 and 1.
    ASSERT_EQ(form.Tabs().count(), 2); // a row of tab 1 made the second tab
    const std::vector<QLabel*>& labels = form.Labels();
    // Tab 0 is current at first, so the tab-0 "Website" label shows and the tab-1 label is hidden
    // until the switch below.
    EXPECT_TRUE(labels[2]->isVisible());
    EXPECT_FALSE(labels[4]->isVisible());
    form.Tabs().setCurrentIndex(1);
    EXPECT_FALSE(labels[2]->isVisible());
    EXPECT_TRUE(labels[4]->isVisible());
    // Row 5 has tab -1, so it stays visible whichever tab is current.
    EXPECT_TRUE(labels[5]->isVisible()); // every tab
    // Each key closes the form, so it is shown again before every key. The int from the list is
    // cast back to Qt::Key for keyClick.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        form.show();
        QTest::keyClick(&form, Qt::Key(key));
        EXPECT_FALSE(form.isVisible()) << key;
    }
}

// The system text is laid out after a right-aligned caption and must fit the box. It may wrap, and
// it is shortened only when no wrapping can fit it, with the full text then kept in the tool tip.
TEST_F(GXAboutForm, ASystemTextLongerThanItsLineIsShownWholeInsideTheBox) {
    TGXSystemInfoModule system;
    // The module is started before SystemText is read. The first case needs that text to be
    // non-empty to be meaningful.
    system.Start();
    ASSERT_FALSE(system.SystemText().isEmpty());
    const QString debian =
        QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 (x86_64)");
    struct TCase {
        const char* Name;
        QString Text; // empty: this machine's, as the program shows it
        bool Whole;   // shown whole rather than shortened
    };
    const TCase cases[] = {
        {"this machine", {}, true},
        {"a distribution and kernel", debian, true},
        {"three times as long", debian + ' ' + debian + ' ' + debian, true},
        {"short", QStringLiteral("Linux 6.1"), true},
        {"one word too long for any line", QString(300, 'x'), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        using L = TGXLabelSpec;
        // With an empty Text the second row carries kSystem and the form fills in this machine's
        // text itself. Otherwise the literal text is shown as given.
        const std::vector<TGXLabelSpec> table = {
            {0, "System", L::Colon | L::RightAligned, 16, 126, 75, 0, 0, -1},
            {c.Text.isEmpty() ? L::kSystem : 0, c.Text, L::SameLine, 0, 0, 0, 0, 0, -1},
            {0, "Qt", L::Colon | L::RightAligned, 16, 0, 75, 0, 0.5, -1},
            {0, "6.4.2", L::SameLine, 0, 0, 0, 0, 0, -1},
        };
        TGXAboutForm form(nullptr, table, ":/glyphs/AboutLogo.svg");
        form.show();
        // The text the label would show if nothing were shortened, compared with the label's text
        // below.
        const QString text = c.Text.isEmpty() ? system.SystemText() : c.Text;
        const QLabel& label = *form.Labels()[1];
        const QRect box = label.geometry();
        // The same 16-pixel margin as the labels' left edge, kept on the right of the logo.
        EXPECT_LE(box.right(), form.Background().width() - 16) << "within the logo's margin";
        EXPECT_LE(box.bottom(), form.Background().height());
        const QFontMetrics metrics(label.font());
        // For wrapped text the height limit is 1 << 20 (1048576) pixels, so only the box's width
        // constrains the bounding rectangle. Unwrapped text needs one line of its full advance.
        const QRect needed =
            label.wordWrap()
                ? metrics.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap,
                                       label.text())
                : QRect(0, 0, metrics.horizontalAdvance(label.text()), metrics.height());
        EXPECT_LE(needed.width(), box.width()) << label.text().toStdString();
        EXPECT_LE(needed.height(), box.height()) << label.text().toStdString();
        // Only the 300 'x' case has no break point, so it cannot wrap to fit and is the one
        // expected to be shortened.
        EXPECT_EQ(label.text() == text, c.Whole) << label.text().toStdString();
        // When the label's text is shortened, the tool tip must hold the original text.
        EXPECT_TRUE(label.text() == text || label.toolTip() == text) << "nothing is lost";
        // The next line starts below the whole text.
        EXPECT_GT(form.Labels()[2]->y(), box.bottom());
    }
}

TEST_F(GXAboutForm, CloseClosesTheBoxBelowTheLogo) {
    TGXAboutForm form(nullptr, Table(), ":/glyphs/AboutLogo.svg");
    form.show();
    QPushButton& close = form.CloseButton();
    EXPECT_TRUE(close.isVisible());
    // The '&' marks C as the button's keyboard mnemonic.
    EXPECT_EQ(close.text(), "&Close");
    // The Close button sits at or below the logo's bottom edge, so it covers none of the labels
    // laid out on the logo.
    EXPECT_GE(close.geometry().top(), form.Background().geometry().bottom())
        << "not over the labels";
    // The logo keeps about its proportions (499 × 310) with the row of Close added.
    EXPECT_NEAR(double(form.Background().height()) / form.Background().width(), 310.0 / 499, 0.03);
    close.click();
    EXPECT_FALSE(form.isVisible());
    // Closing by the button counts as accepting the dialog.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(GXAboutForm, TextsReadOnTheBoxInLightAndDarkPalettes) {
    // A hand-built dark palette: dark grey backgrounds, near-white texts and a light blue for
    // links.
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(role, QColor(0x35, 0x35, 0x35));
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Link, QColor(0x6A, 0xB0, 0xFF));
    auto table = Table();
    // The extra row uses the White flag at (16, 52), so a text drawn in a fixed colour is checked
    // in both palettes too.
    table.push_back({0, "photographs mended", TGXLabelSpec::White, 16, 52, 0, 0, 0, -1});
    // The current style's standard palette stands for the light case, and the hand-built one for
    // the dark case.
    for (const QPalette& palette : {QApplication::style()->standardPalette(), dark}) {
        TGXAboutForm form(nullptr, table, ":/glyphs/AboutLogo.svg");
        // The palette is set before show() so the labels are first drawn in it.
        form.setPalette(palette);
        form.show();
        // Each palette must leave HardToReadLabels with nothing to report. On failure the window
        // colour and the list are printed.
        const QStringList hard = HardToReadLabels(form.Background());
        EXPECT_TRUE(hard.isEmpty()) << palette.color(QPalette::Window).name().toStdString() << ": "
                                    << hard.join("; ").toStdString();
    }
}

} // namespace

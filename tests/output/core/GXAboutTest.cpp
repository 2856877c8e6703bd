// The about box's link captions and scaling, and the system description it shows.
#include "output/core/GXAboutLayout.h"
#include "output/core/GXSystemInfo.h"

#include <gtest/gtest.h>

// The cases expect the text after the first colon, with any run of slashes or backslashes skipped,
// up to the next slash, backslash or colon. "a:b:c" gives "b", and the mailto address keeps its
// "@". No colon, or nothing after the slashes, gives an empty host.
TEST(GXAboutLayout, HostOfLink) {
    struct TCase {
        const char* Text;
        const char* Host;
    };
    const TCase cases[] = {
        {"https://lumivex.example.org/support", "lumivex.example.org"},
        {"scheme://host/page", "host"},
        {"mailto:help@lumivex.example.org", "help@lumivex.example.org"},
        {"file:\\\\server\\share", "server"},
        {"no colon here", ""},
        {"https://", ""},
        {"a:b:c", "b"},
    };
    // Streaming the link text names the failing case in the message.
    for (const TCase& c : cases)
        EXPECT_EQ(TGXAboutLayout::HostOfLink(c.Text), c.Host) << c.Text;
}

// The expected values are value × width / base, rounded. 16 × 998 / 499 = 32, and 75 × 250 / 500 =
// 37.5 becomes 38. A base of 0 returns the value unchanged (90) rather than dividing by zero.
TEST(GXAboutLayout, PositionsGrowWithTheControlsWidth) {
    EXPECT_EQ(TGXAboutLayout::Scaled(16, 998, 499), 32);
    EXPECT_EQ(TGXAboutLayout::Scaled(275, 499, 499), 275);
    EXPECT_EQ(TGXAboutLayout::Scaled(75, 250, 500), 38); // rounded
    EXPECT_EQ(TGXAboutLayout::Scaled(90, 700, 0), 90);
}

// The expected width is Wanted, capped at ControlWidth − Margin − Left, and never less than 1. For
// example, 491 − 16 − 91 = 384 caps 400 at 384. With Left 480, 491 − 16 − 480 = −5 gives 1.
TEST(GXAboutLayout, ALabelKeepsToTheRoomLeftOnItsLine) {
    struct TCase {
        std::int32_t Wanted, Left, ControlWidth, Margin, Width;
    };
    const TCase cases[] = {
        {100, 91, 491, 16, 100},                                        // fits
        {384, 91, 491, 16, 384},                                        // just fits
        {400, 91, 491, 16, 384},                                        // what is left
        {50, 480, 491, 16, 1},                                          // nothing left
        {2000000000, -2000000000, 2000000000, -2000000000, 2000000000}, // no overflow
    };
    // In the last case the room is 2e9 + 2e9 + 2e9, which overflows 32 bits. Expecting the plain
    // Wanted value means the sum must be taken in a wider type.
    for (const TCase& c : cases)
        EXPECT_EQ(TGXAboutLayout::FittedWidth(c.Wanted, c.Left, c.ControlWidth, c.Margin), c.Width)
            << c.Wanted << " from " << c.Left;
}

TEST(GXSystemInfo, TheDistributionComesFromOsRelease) {
    // PRETTY_NAME wins when present. Without it, NAME and VERSION are joined by a space. Single or
    // double quotes are stripped, backslash escapes are undone, comment lines are skipped, and
    // lines without a usable key give an empty name.
    EXPECT_EQ(GXDistributionName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                                 "(bookworm)\"\nVERSION_ID=\"12\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(GXDistributionName("# comment\nNAME=Fedora\nVERSION='39 (Workstation)'\n"),
              "Fedora 39 (Workstation)");
    EXPECT_EQ(GXDistributionName("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
    EXPECT_EQ(GXDistributionName("garbage\n=\n"), "");
    // Text joins distribution, kernel and architecture as "distribution, kernel (architecture)".
    // The second check shows that empty parts drop out together with their separators.
    TGXSystemVersion version{"Debian GNU/Linux 12 (bookworm)", "Linux 6.1.0", "x86_64"};
    EXPECT_EQ(version.Text(), "Debian GNU/Linux 12 (bookworm), Linux 6.1.0 (x86_64)");
    EXPECT_EQ((TGXSystemVersion{"", "Linux 6.1.0", ""}).Text(), "Linux 6.1.0");
    // This machine has a kernel at least.
    EXPECT_FALSE(GXReadSystemVersion().Kernel.empty());
}

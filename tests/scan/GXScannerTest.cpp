/*
 * Checks the scanner wrapper against the scanning library's synthetic test devices, which a global
 * environment prepares before any test runs. The fixture opens and resets test:0 for each test,
 * and options are set by name in the order they are listed. The picture tests take one case per
 * sample layout and compare most layouts with a plain scan of test:1. The other tests cover
 * listing, opening names that match no device, refused settings, cancelling, an empty feeder,
 * failing reads and the pixel limit, and each checks that the device still scans afterwards.
 */
#include "scan/GXScanner.h"

#include "support/PixelChecks.h"
#include "support/SaneTestConfig.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Registered during static initialisation, so the environment's set-up runs before the first test;
// the testing library owns the object.
testing::Environment* const SaneEnvironment =
    testing::AddGlobalTestEnvironment(new TSaneTestEnvironment);

using TOptions = std::vector<std::pair<std::string, std::string>>;

// Low resolutions keep the synthetic scans quick.
const TOptions BaseOptions = {{"resolution", "50"}, {"test-picture", "Color pattern"}};

// Never set, so a scan given this flag runs to its end.
const std::atomic<bool> NoCancel = false;

// BaseOptions come first, so a later entry for the same name is applied after the base one and
// wins: HeightUnknown sets resolution 50 and then 75.
TOptions With(TOptions Options) {
    TOptions all = BaseOptions;
    all.insert(all.end(), Options.begin(), Options.end());
    return all;
}

// On a picture with no pixels the loops do not run and the answer is true.
bool AllPixels(const TGXPixels& Picture, TBGRPixel Colour) {
    for (std::int32_t y = 0; y < Picture.Height(); ++y)
        for (std::int32_t x = 0; x < Picture.Width(); ++x)
            if (!(Picture.Pixel(x, y) == Colour))
                return false;
    return true;
}

// Counts only the distinct green values, which stand for all three channels once IsGray holds;
// std::exchange marks a value as seen and gives back whether it had been seen, so each value is
// counted once.
int DistinctGrays(const TGXPixels& Picture) {
    bool seen[256] = {};
    int count = 0;
    for (std::int32_t y = 0; y < Picture.Height(); ++y)
        for (std::int32_t x = 0; x < Picture.Width(); ++x)
            if (!std::exchange(seen[Picture.Pixel(x, y).G], true))
                ++count;
    return count;
}

// Picture equals Reference where both have pixels; Picture may be narrower, never taller.
testing::AssertionResult SameAs(const TGXPixels& Picture, const TGXPixels& Reference) {
    // A zero width is a failure, so an empty scan cannot match by comparing nothing.
    if (Picture.Height() != Reference.Height() || Picture.Width() > Reference.Width() ||
        Picture.Width() == 0)
        return testing::AssertionFailure()
               << Picture.Width() << " x " << Picture.Height() << " against " << Reference.Width()
               << " x " << Reference.Height();
    // Only the first differing pixel is reported, with both colours.
    for (std::int32_t y = 0; y < Picture.Height(); ++y)
        for (std::int32_t x = 0; x < Picture.Width(); ++x)
            if (!(Picture.Pixel(x, y) == Reference.Pixel(x, y)))
                return testing::AssertionFailure()
                       << "pixel " << x << ", " << y << " is " << ColorToInt(Picture.Pixel(x, y))
                       << ", not " << ColorToInt(Reference.Pixel(x, y));
    return testing::AssertionSuccess();
}

// Each test starts with test:0 open and reset to its defaults, so no option set by one test
// reaches the next.
class GXScanner : public testing::Test {
protected:
    void SetUp() override {
        const TGXScanResult result = FScanner.Open("test:0");
        ASSERT_TRUE(result) << result.Message;
        ASSERT_TRUE(ResetTestDevice(FScanner));
    }
    // The device is reset again only if it is still open.
    void TearDown() override {
        if (FScanner.IsOpen()) {
            EXPECT_TRUE(ResetTestDevice(FScanner));
        }
    }
    // Options are set in list order; the first refused one stops the loop and marks the test
    // failed.
    void Apply(const TOptions& Options) {
        for (const auto& [name, value] : Options) {
            const TGXScanResult result = FScanner.SetOption(name, value);
            ASSERT_TRUE(result) << name << " = " << value << ": " << result.Message;
        }
    }

    TGXScanner FScanner;
};

} // namespace

// Both test devices must be listed both with and without the network search, each with a vendor
// and a model.
TEST(GXListScanners, FindsBothTestDevicesNearOrFar) {
    for (const bool localOnly : {false, true}) {
        std::vector<TGXScannerDevice> devices;
        const TGXScanResult result = GXListScanners(devices, localOnly);
        ASSERT_TRUE(result) << result.Message;
        for (const char* name : {"test:0", "test:1"}) {
            const auto device = std::find_if(devices.begin(), devices.end(),
                                             [&](const auto& D) { return D.Name == name; });
            ASSERT_NE(device, devices.end()) << name << (localOnly ? " (local only)" : "");
            EXPECT_FALSE(device->Vendor.empty());
            EXPECT_FALSE(device->Model.empty());
        }
    }
}

TEST(GXScannerOpen, NamesOfNoDeviceFailCleanly) {
    // An empty name, a device index the test backend does not have, and an unknown backend.
    for (const char* name : {"", "test:9", "nosuchbackend:0"}) {
        SCOPED_TRACE(name);
        TGXScanner scanner;
        const TGXScanResult result = scanner.Open(name);
        EXPECT_EQ(result.Status, TGXScanStatus::NoDevice);
        EXPECT_FALSE(result.Message.empty());
        EXPECT_FALSE(scanner.IsOpen());
        // A failed open leaves the scanner closed with no modes, and scanning or setting an option
        // on it reports NoDevice too.
        EXPECT_TRUE(scanner.Modes().empty());
        TGXPixelBuffer picture;
        EXPECT_EQ(scanner.Scan(picture, {}, NoCancel).Status, TGXScanStatus::NoDevice);
        EXPECT_EQ(scanner.SetOption("mode", "Color").Status, TGXScanStatus::NoDevice);
        // The library stays usable for the next one.
        EXPECT_TRUE(scanner.Open("test:1"));
    }
}

// The resolution list holds the low end of the device's range and the common values up to its top
// of 1200.
TEST_F(GXScanner, OffersTheDevicesModesAndCommonResolutionsInItsRange) {
    const std::vector<std::string>& modes = FScanner.Modes();
    EXPECT_NE(std::find(modes.begin(), modes.end(), "Color"), modes.end());
    EXPECT_NE(std::find(modes.begin(), modes.end(), "Gray"), modes.end());
    // The device takes any whole number from 1 to 1200 dpi.
    EXPECT_EQ(FScanner.Resolutions(),
              (std::vector<int>{1, 75, 100, 150, 200, 300, 400, 600, 1200}));

    ASSERT_TRUE(FScanner.SetMode("Color"));
    EXPECT_EQ(FScanner.Mode(), "Color");
    ASSERT_TRUE(FScanner.SetResolution(75));
    EXPECT_EQ(FScanner.Resolution(), 75);
    // Values off the list but inside the range are the device's to take.
    ASSERT_TRUE(FScanner.SetResolution(42));
    EXPECT_EQ(FScanner.Resolution(), 42);
}

// Each refused call must give its status and a message, and mode and resolution must stay at Gray
// and 50 dpi.
TEST_F(GXScanner, RefusedSettingsLeaveTheDeviceAsItWas) {
    ASSERT_TRUE(FScanner.SetMode("Gray"));
    ASSERT_TRUE(FScanner.SetResolution(50));
    struct TCase {
        const char* What;
        std::function<TGXScanResult()> Try;
        TGXScanStatus Status;
    };
    const TCase cases[] = {
        {"a mode it lacks", [&] { return FScanner.SetMode("Infrared"); },
         TGXScanStatus::InvalidValue},
        {"0 dpi", [&] { return FScanner.SetResolution(0); }, TGXScanStatus::InvalidValue},
        {"above the range", [&] { return FScanner.SetResolution(1201); },
         TGXScanStatus::InvalidValue},
        {"a number as text", [&] { return FScanner.SetOption("resolution", "fast"); },
         TGXScanStatus::InvalidValue},
        {"a switch neither on nor off", [&] { return FScanner.SetOption("hand-scanner", "maybe"); },
         TGXScanStatus::InvalidValue},
        {"a name off the device's list",
         [&] { return FScanner.SetOption("test-picture", "Kittens"); },
         TGXScanStatus::InvalidValue},
        {"text longer than the setting holds",
         [&] { return FScanner.SetOption("test-picture", std::string(4096, 'x')); },
         TGXScanStatus::InvalidValue},
        {"a setting it lacks", [&] { return FScanner.SetOption("no-such-setting", "1"); },
         TGXScanStatus::Unsupported},
        // Only offered for three-pass colour scans.
        {"a setting not offered now", [&] { return FScanner.SetOption("three-pass-order", "RGB"); },
         TGXScanStatus::Unsupported},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TGXScanResult result = c.Try();
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_FALSE(result.Message.empty());
        EXPECT_EQ(FScanner.Mode(), "Gray");
        EXPECT_EQ(FScanner.Resolution(), 50);
    }
}

namespace {

// How a scanned picture is judged.
enum class TCheck { Colour, Gray, Black, White, SameAsReference };

struct TScanCase {
    const char* Name;
    TOptions Options;
    TCheck Check;
    // Options for a scan on test:1 that the picture must equal; used only with SameAsReference.
    TOptions Reference = {};
};

// Lets the test library print a case by its name.
void PrintTo(const TScanCase& Case, std::ostream* Stream) {
    *Stream << Case.Name;
}

// Derives from the fixture, so each case scans on a freshly opened, reset test:0.
class GXScannerPicture : public GXScanner, public testing::WithParamInterface<TScanCase> {};

// The plain scans used as references: the one-bit, sixteen-bit, three-pass, small-read and padded
// cases must give the same pixels as one of these.
const TOptions Color = With({{"mode", "Color"}});
const TOptions Gray = With({{"mode", "Gray"}});
const TOptions GrayGrid = With({{"mode", "Gray"}, {"test-picture", "Grid"}});
const TOptions ColorGrid = With({{"mode", "Color"}, {"test-picture", "Grid"}});

const TScanCase ScanCases[] = {
    {"Color", Color, TCheck::Colour},
    {"Gray", Gray, TCheck::Gray},
    {"GrayOneBitBlack", With({{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Solid black"}}),
     TCheck::Black},
    {"GrayOneBitWhite", With({{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Solid white"}}),
     TCheck::White},
    {"GrayOneBitGrid", With({{"mode", "Gray"}, {"depth", "1"}, {"test-picture", "Grid"}}),
     TCheck::SameAsReference, GrayGrid},
    {"ColorOneBitWhite", With({{"mode", "Color"}, {"depth", "1"}, {"test-picture", "Solid white"}}),
     TCheck::White},
    {"ColorOneBitBlack", With({{"mode", "Color"}, {"depth", "1"}, {"test-picture", "Solid black"}}),
     TCheck::Black},
    {"GraySixteenBitGrid", With({{"mode", "Gray"}, {"depth", "16"}, {"test-picture", "Grid"}}),
     TCheck::SameAsReference, GrayGrid},
    {"ColorSixteenBitGrid", With({{"mode", "Color"}, {"depth", "16"}, {"test-picture", "Grid"}}),
     TCheck::SameAsReference, ColorGrid},
    {"ColorSixteenBit", With({{"mode", "Color"}, {"depth", "16"}}), TCheck::Colour},
    {"ThreePasses", With({{"mode", "Color"}, {"three-pass", "yes"}}), TCheck::SameAsReference,
     Color},
    {"ThreePassesBlueFirst",
     With({{"mode", "Color"}, {"three-pass", "yes"}, {"three-pass-order", "BGR"}}),
     TCheck::SameAsReference, Color},
    {"ThreePassesSixteenBitGrid",
     With({{"mode", "Color"}, {"depth", "16"}, {"three-pass", "yes"}, {"test-picture", "Grid"}}),
     TCheck::SameAsReference, ColorGrid},
    // Reads of a few bytes at a time, cutting through pixels and lines.
    {"ReadInSmallPieces",
     With({{"mode", "Color"}, {"read-limit", "yes"}, {"read-limit-size", "7"}}),
     TCheck::SameAsReference, Color},
    // Lines longer than their pixels.
    {"PaddedLines", With({{"mode", "Color"}, {"ppl-loss", "5"}}), TCheck::SameAsReference, Color},
    // No height known in advance, and more rows than first made room for.
    {"HeightUnknown", With({{"mode", "Color"}, {"hand-scanner", "yes"}, {"resolution", "75"}}),
     TCheck::Colour},
    {"HeightUnknownThreePasses",
     With(
         {{"mode", "Color"}, {"hand-scanner", "yes"}, {"resolution", "75"}, {"three-pass", "yes"}}),
     TCheck::Colour},
};

} // namespace

// The estimate from before the scan must match the picture it gives; a height of -1 means it is
// unknown until the scan ends.
TEST_P(GXScannerPicture, HasTheReportedSizeAndContent) {
    const TScanCase& c = GetParam();
    Apply(c.Options);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(FScanner.EstimatedSize(width, height));

    TGXPixelBuffer picture;
    std::vector<double> progress;
    const TGXScanResult result = FScanner.Scan(
        picture, [&](double Fraction) { progress.push_back(Fraction); }, NoCancel);
    ASSERT_TRUE(result) << result.Message;
    EXPECT_EQ(picture.Format(), fmtBGR24);
    EXPECT_EQ(picture.GetBounds().Left, 0);
    EXPECT_EQ(picture.GetBounds().Top, 0);
    EXPECT_EQ(picture.Width(), width);
    if (height == -1)
        EXPECT_GT(picture.Height(), 256); // grown past the first guess
    else
        EXPECT_EQ(picture.Height(), height);

    // Progress must be reported at least once, never go down, start above zero and end at exactly
    // 1.0.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GT(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);

    switch (c.Check) {
    case TCheck::Colour:
        EXPECT_FALSE(IsGray(picture));
        break;
    case TCheck::Gray:
        EXPECT_TRUE(IsGray(picture));
        EXPECT_GT(DistinctGrays(picture), 2);
        break;
    case TCheck::Black:
        EXPECT_TRUE(AllPixels(picture, {0, 0, 0}));
        break;
    case TCheck::White:
        EXPECT_TRUE(AllPixels(picture, {255, 255, 255}));
        break;
    case TCheck::SameAsReference: {
        // A second device is used for the reference, so the options set on test:0 stay as they
        // are.
        TGXScanner reference;
        ASSERT_TRUE(reference.Open("test:1"));
        ASSERT_TRUE(ResetTestDevice(reference));
        for (const auto& [name, value] : c.Reference)
            ASSERT_TRUE(reference.SetOption(name, value)) << name;
        TGXPixelBuffer expected;
        ASSERT_TRUE(reference.Scan(expected, {}, NoCancel));
        EXPECT_TRUE(SameAs(picture, expected));
        break;
    }
    }
}

// Each instance of the test is named after its case.
INSTANTIATE_TEST_SUITE_P(Layouts, GXScannerPicture, testing::ValuesIn(ScanCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

namespace {

// Larger than the test device's pipe holds: it is still sending when a scan stops part way.
const TOptions LargeColor = With({{"mode", "Color"}, {"resolution", "75"}});

} // namespace

TEST_F(GXScanner, CancelStopsTheScanAndLeavesThePictureAlone) {
    Apply(LargeColor);
    // Cancelled before the start, and after the first rows came.
    for (const bool during : {false, true}) {
        SCOPED_TRACE(during ? "during" : "before");
        // Before: the flag is already set, so the scan stops with no progress report. During: the
        // first report sets it, so there is exactly one report.
        std::atomic<bool> cancel = !during;
        TGXPixelBuffer picture;
        ASSERT_TRUE(picture.SetFormatAndBounds(fmtBGR24, TGXRect::FromSize(0, 0, 3, 2)));
        int calls = 0;
        const TGXScanResult result = FScanner.Scan(
            picture,
            [&](double) {
                ++calls;
                cancel = true;
            },
            cancel);
        EXPECT_EQ(result.Status, TGXScanStatus::Cancelled);
        EXPECT_FALSE(result.Message.empty());
        EXPECT_EQ(calls, during ? 1 : 0);
        // A cancelled scan keeps the 3 × 2 picture it was handed.
        EXPECT_EQ(picture.GetBounds(), TGXRect::FromSize(0, 0, 3, 2));

        // The device is free again.
        TGXPixelBuffer next;
        EXPECT_TRUE(FScanner.Scan(next, {}, NoCancel));
        EXPECT_GT(next.Width(), 0);
    }
}

TEST_F(GXScanner, AFailureToStartLeavesThePictureAlone) {
    Apply(With({{"source", "Automatic Document Feeder"}, {"resolution", "1"}}));
    // The feeder runs empty after ten sheets, then takes ten more.
    TGXPixelBuffer picture;
    TGXScanResult result;
    // Sheets are scanned until one fails or eleven have run; the loop starts only if a
    // default-constructed result tests true.
    for (int sheet = 0; sheet < 11 && result; ++sheet) {
        // Cleared before each sheet, so a width of zero afterwards shows that the failed scan put
        // nothing in.
        picture.Clear();
        result = FScanner.Scan(picture, {}, NoCancel);
    }
    EXPECT_EQ(result.Status, TGXScanStatus::NoDocuments);
    EXPECT_FALSE(result.Message.empty());
    EXPECT_EQ(picture.Width(), 0);
    // After the empty feeder is reported, the next scan takes a sheet again.
    EXPECT_TRUE(FScanner.Scan(picture, {}, NoCancel));
    EXPECT_GT(picture.Width(), 0);
}

TEST_F(GXScanner, ReadFailuresComeBackAsTheirStatus) {
    Apply(LargeColor);
    // Each code the device's reads are made to return, with the status it must become.
    const std::pair<const char*, TGXScanStatus> cases[] = {
        {"SANE_STATUS_IO_ERROR", TGXScanStatus::IoError},
        {"SANE_STATUS_DEVICE_BUSY", TGXScanStatus::DeviceBusy},
        {"SANE_STATUS_NO_MEM", TGXScanStatus::NoMemory},
        {"SANE_STATUS_JAMMED", TGXScanStatus::Jammed},
        {"SANE_STATUS_COVER_OPEN", TGXScanStatus::CoverOpen},
        {"SANE_STATUS_ACCESS_DENIED", TGXScanStatus::AccessDenied},
        {"SANE_STATUS_CANCELLED", TGXScanStatus::Cancelled},
        // The end at once: no picture at all.
        {"SANE_STATUS_EOF", TGXScanStatus::BadData},
    };
    for (const auto& [code, status] : cases) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(FScanner.SetOption("read-return-value", code));
        TGXPixelBuffer picture;
        const TGXScanResult result = FScanner.Scan(picture, {}, NoCancel);
        EXPECT_EQ(result.Status, status);
        EXPECT_FALSE(result.Message.empty());
        EXPECT_EQ(picture.Width(), 0);

        // Set back to Default, so that the next scan succeeds and the device is shown to be free
        // again.
        ASSERT_TRUE(FScanner.SetOption("read-return-value", "Default"));
        EXPECT_TRUE(FScanner.Scan(picture, {}, NoCancel));
    }
}

TEST_F(GXScanner, ScansBeyondThePixelLimitAreRefused) {
    Apply(LargeColor);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_TRUE(FScanner.EstimatedSize(width, height));
    // Known height: refused before the start; unknown: stopped once the rows go past it.
    for (const bool handHeld : {false, true}) {
        SCOPED_TRACE(handHeld ? "height unknown" : "height known");
        ASSERT_TRUE(FScanner.SetOption("hand-scanner", handHeld ? "yes" : "no"));
        // A limit of 100 rows at this width: at a width of 200 that is 20000 pixels. With a known
        // height the scan is refused before any row, so there is no progress report; with an
        // unknown height it stops after rows have come, so there is at least one.
        FScanner.SetPixelLimit(std::int64_t{width} * 100);
        TGXPixelBuffer picture;
        int calls = 0;
        EXPECT_EQ(FScanner
                      .Scan(
                          picture, [&](double) { ++calls; }, NoCancel)
                      .Status,
                  TGXScanStatus::TooLarge);
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(calls > 0, handHeld);

        // The limit goes back to its largest value, so the same options now scan to the end.
        FScanner.SetPixelLimit(GXMaxScanPixels);
        EXPECT_TRUE(FScanner.Scan(picture, {}, NoCancel));
    }
}

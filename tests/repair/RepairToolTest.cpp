// The command-line repair tool, run as a user runs it.
#include "gxl/JpegCoefficients.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Out, Err;
};

TRun RunTool(const QStringList& Arguments) {
    QProcess process;
    process.start(QStringLiteral(LUMIVEX_REPAIR_TOOL), Arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Smooth random colours repeating every 36 × 30 pixels: every hole has an exact match.
QImage Texture(int Width, int Height) {
    // RGB888 matches the format every test converts the tool's output to, so comparisons are byte
    // for byte.
    QImage image(Width, Height, QImage::Format_RGB888);
    const auto random = [](int x, int y) {
        // Integer hash of a lattice point; the unsigned arithmetic wraps, so every x and y give a
        // defined value.
        std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
        h = (h ^ (h >> 13)) * 0x5bd1e995u;
        return h ^ (h >> 15);
    };
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // Each 36×30 tile is a 6×5 grid of 6-pixel cells: cx, cy pick the cell and fx, fy the
            // place inside it. For x = 40, y = 7 this gives tx = 4, ty = 7, cell (0, 1) and
            // offsets (4, 1).
            const int tx = x % 36, ty = y % 30, cx = tx / 6, cy = ty / 6, fx = tx % 6, fy = ty % 6;
            int rgb[3];
            for (int c = 0; c < 3; ++c) {
                const auto v = [&](int i, int j) {
                    // Each channel takes its own byte of the hash, reduced into 30..220, so no
                    // texture value reaches the 255 or 0 of the pure red painted as damage.
                    return int((random(i, j) >> (8 * c)) % 191) + 30;
                };
                // Bilinear blend of the cell's four corner values: the x weights 6 − fx and fx sum
                // to 6, the y weights to 6 again, so the total weight is 36 and adding 18 rounds
                // to nearest. At fx = fy = 0 the pixel is exactly its corner value.
                const int top = v(cx, cy) * (6 - fx) + v(cx + 1, cy) * fx;
                const int bottom = v(cx, cy + 1) * (6 - fx) + v(cx + 1, cy + 1) * fx;
                rgb[c] = (top * (6 - fy) + bottom * fy + 18) / 36;
            }
            image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    return image;
}

// The coefficients of a JPEG file the tool wrote.
fixtures::TCoefficients ReadJpegBlocks(const QString& FileName) {
    // A file that fails to open is only reported; the read then yields empty data, which goes to
    // the coefficient reader as it is.
    QFile file(FileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    return fixtures::ReadCoefficients(
        {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())});
}

// Each test gets a fresh temporary folder holding in.png, the texture with two red discs painted
// over it, and mask.png, the same discs in white on black, with the clean texture kept in
// FOriginal to compare against.
class RepairTool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.isValid());
        FOriginal = Texture(160, 120);
        QImage damaged = FOriginal;
        // Black marks undamaged pixels; the discs drawn in white mark what the tool repairs.
        QImage mask(160, 120, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter paint(&damaged), marks(&mask);
        // With no pen the discs are filled only, so the painted damage and the mask cover the same
        // pixels.
        paint.setPen(Qt::NoPen), marks.setPen(Qt::NoPen);
        paint.setBrush(Qt::red), marks.setBrush(Qt::white);
        // Two radius-6 discs at different heights, far enough apart to be listed as two separate
        // regions.
        for (QPoint centre : {QPoint(100, 50), QPoint(40, 90)}) {
            paint.drawEllipse(centre, 6, 6);
            marks.drawEllipse(centre, 6, 6);
        }
        paint.end(), marks.end();
        ASSERT_TRUE(damaged.save(Path("in.png")));
        ASSERT_TRUE(mask.save(Path("mask.png")));
    }
    QString Path(const QString& Name) const { return FFolder.filePath(Name); }

    QTemporaryDir FFolder;
    QImage FOriginal;
};

// --list prints each region and its candidates, --timing adds the time line; the repeating texture
// lets the tool put back the exact original pixels.
TEST_F(RepairTool, RestoresTheDamagedPlacesExactly) {
    const TRun run =
        RunTool({Path("in.png"), Path("mask.png"), Path("out.png"), "--list", "--timing"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage out(Path("out.png"));
    ASSERT_EQ(out.size(), FOriginal.size());
    EXPECT_EQ(out.convertToFormat(QImage::Format_RGB888), FOriginal);

    // Empty lines dropped, so index 0 is the first region's line and index 1 its first candidate
    // line.
    const QStringList lines = run.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    // Regions in the order of their first pixel: the one higher up first.
    EXPECT_TRUE(lines[0].startsWith("region 0 rect 91 42 18 17 rim ")) << lines[0].toStdString();
    // A candidate line: two whole numbers, a digit from 0 to 7, then a signed number that may be
    // decimal or in exponent form.
    EXPECT_TRUE(QRegularExpression(R"(^\d+ \d+ [0-7] -?[0-9.e+-]+$)").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(run.Out.contains(QRegularExpression("\nregion 1 rect 31 82 18 17 ")));
    // Surrounded by newlines, so the time value stands on a line of its own.
    EXPECT_TRUE(run.Out.contains(QRegularExpression("\nALGO_SECONDS=[0-9.]+\n")));
}

// --reference selects the plain search; the listings of both runs must be identical byte for byte,
// region lines and candidates alike.
TEST_F(RepairTool, PlainAndFastSearchListTheSameCandidates) {
    const TRun fast = RunTool({Path("in.png"), Path("mask.png"), Path("a.png"), "--list"});
    const TRun plain =
        RunTool({Path("in.png"), Path("mask.png"), Path("b.png"), "--list", "--reference"});
    ASSERT_EQ(fast.ExitCode, 0);
    EXPECT_EQ(fast.Out, plain.Out);
}

// A candidate number far beyond any region's list leaves every region as it was, so the written
// BMP equals the damaged input, not the original.
TEST_F(RepairTool, ACandidateBeyondTheListLeavesThePictureAsItWas) {
    const TRun run =
        RunTool({Path("in.png"), Path("mask.png"), Path("out.bmp"), "--candidate", "100000"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Both converted to RGB888 so that BMP and PNG storage formats do not affect the comparison.
    EXPECT_EQ(QImage(Path("out.bmp")).convertToFormat(QImage::Format_RGB888),
              QImage(Path("in.png")).convertToFormat(QImage::Format_RGB888));
}

TEST_F(RepairTool, ARepairedCameraPhotographKeepsItsMetadata) {
    // A JPEG copy of the damaged picture is tagged with exiftool, which must be on the path, then
    // repaired, and the tags are read back from the output.
    ASSERT_TRUE(QImage(Path("in.png")).save(Path("camera.jpg"), "JPEG", 95));
    QProcess tag;
    tag.start("exiftool", {"-q", "-overwrite_original", "-Make=Lumicam", "-Model=LX 100",
                           "-ModifyDate=2021:05:06 07:08:09", Path("camera.jpg")});
    ASSERT_TRUE(tag.waitForFinished(60000));
    ASSERT_EQ(tag.exitCode(), 0) << tag.readAllStandardError().toStdString();

    const TRun run = RunTool({Path("camera.jpg"), Path("mask.png"), Path("out.jpg")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(QImage(Path("out.jpg")).size(), FOriginal.size());
    QProcess read;
    // -s3 prints bare values, one per line, in the order the tags are asked for.
    read.start("exiftool", {"-s3", "-Make", "-Model", "-ModifyDate", Path("out.jpg")});
    ASSERT_TRUE(read.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()),
              "Lumicam\nLX 100\n2021:05:06 07:08:09\n");
}

// Compares the quantised DCT blocks of input and output directly, so any re-encoding away from the
// damage shows as changed coefficients.
TEST_F(RepairTool, ARepairedJpegKeepsItsDataAwayFromTheDamage) {
    ASSERT_TRUE(QImage(Path("in.png")).save(Path("camera.jpg"), "JPEG", 90));
    const TRun run = RunTool({Path("camera.jpg"), Path("mask.png"), Path("out.jpg")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();

    const fixtures::TCoefficients before = ReadJpegBlocks(Path("camera.jpg"));
    const fixtures::TCoefficients after = ReadJpegBlocks(Path("out.jpg"));
    ASSERT_EQ(after.Components.size(), before.Components.size());
    // The repaired areas (the damage widened by --grow 3), and a block's distance around them.
    const QRect damage[] = {QRect(91, 42, 18, 17).adjusted(-8, -8, 8, 8),
                            QRect(31, 82, 18, 17).adjusted(-8, -8, 8, 8)};
    // The first component's sampling factors fix the MCU size: 2×2 sampling gives a 16×16 MCU, 1×1
    // gives 8×8.
    const int mcuWidth = 8 * before.Components[0].H, mcuHeight = 8 * before.Components[0].V;
    int far = 0, kept = 0, changed = 0;
    for (std::size_t c = 0; c < before.Components.size(); ++c) {
        const auto& b = before.Components[c];
        const auto& a = after.Components[c];
        ASSERT_EQ(a.Wb, b.Wb);
        ASSERT_EQ(a.Hb, b.Hb);
        EXPECT_EQ(a.Table, b.Table); // the source's quantisation, not quality 95's
        // Pixels one block of this component spans: with a 16×16 MCU, full-size luma (H = 2) gives
        // bw = 8 and 1×1 chroma gives bw = 16. The MCU corner rounds the block's pixel position
        // down: luma block x = 5 starts at pixel 40, inside the MCU at 32.
        const int bw = mcuWidth / b.H, bh = mcuHeight / b.V;
        for (int y = 0; y < b.Hb; ++y)
            for (int x = 0; x < b.Wb; ++x) {
                // The MCU holding this block.
                const QRect mcu(x * bw / mcuWidth * mcuWidth, y * bh / mcuHeight * mcuHeight,
                                mcuWidth, mcuHeight);
                // Each block is 64 coefficients, compared bitwise.
                const bool same =
                    std::memcmp(a.Block(x, y), b.Block(x, y), 64 * sizeof(JCOEF)) == 0;
                // Blocks whose MCU touches neither widened area must be untouched; the others only
                // count towards changed when they differ.
                if (!mcu.intersects(damage[0]) && !mcu.intersects(damage[1])) {
                    ++far, kept += same;
                    EXPECT_TRUE(same) << c << ": " << x << "," << y;
                } else {
                    changed += !same;
                }
            }
    }
    // A positive far count keeps the untouched-block check from passing with nothing checked.
    EXPECT_GT(far, 0);
    EXPECT_EQ(kept, far);
    EXPECT_GT(changed, 0); // the damage did go
    // The damage is repaired: close to the undamaged texture there.
    const QImage out = QImage(Path("out.jpg")).convertToFormat(QImage::Format_RGB888);
    // (100, 50) is the centre of the upper disc; only red and green are checked, within 24 levels
    // to allow for JPEG loss.
    const QColor centre = out.pixelColor(100, 50), original = FOriginal.pixelColor(100, 50);
    EXPECT_NEAR(centre.red(), original.red(), 24);
    EXPECT_NEAR(centre.green(), original.green(), 24);
}

// With --quality the tool encodes the whole picture anew instead of keeping the source's blocks,
// so the quantisation tables are those of the given quality.
TEST_F(RepairTool, AGivenQualityCompressesTheWholePictureAnew) {
    ASSERT_TRUE(QImage(Path("in.png")).save(Path("camera.jpg"), "JPEG", 90));
    const TRun run =
        RunTool({Path("camera.jpg"), Path("mask.png"), Path("out.jpg"), "--quality", "50"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const fixtures::TCoefficients after = ReadJpegBlocks(Path("out.jpg"));
    // A colour JPEG: one luminance and two chrominance components.
    ASSERT_EQ(after.Components.size(), 3u);
    // Quality 50 is the standard luminance table itself: 16 11 10 16 24 ...
    EXPECT_EQ(after.Components[0].Table[0], 16);
    EXPECT_EQ(after.Components[0].Table[1], 11);
    EXPECT_EQ(after.Components[0].Table[63], 99);
    EXPECT_EQ(QImage(Path("out.jpg")).size(), FOriginal.size());
}

// Each bad call must exit non-zero with exactly one error line holding the given text, and must
// leave keep.png as it was.
TEST_F(RepairTool, BadInputFailsWithOneLineAndWritesNothing) {
    QFile garbage(Path("garbage.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // A valid PNG signature followed by junk, so the file is taken for PNG and fails only when its
    // contents are decoded.
    garbage.write("\x89PNG\r\n\x1a\n not really");
    garbage.close();
    // The pixel contents do not matter here, only the 20×20 size that differs from the picture's.
    QImage(20, 20, QImage::Format_Grayscale8).save(Path("small-mask.png"));
    // All black, so the mask marks no pixel at all.
    QImage empty(160, 120, QImage::Format_Grayscale8);
    empty.fill(0);
    empty.save(Path("empty-mask.png"));
    QFile keep(Path("keep.png"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("previous contents");
    keep.close();

    struct TCase {
        QStringList Arguments;
        const char* Message;
    };
    // The last case uses keep.png, a plain file, as a folder in the output path, so that write has
    // to fail.
    const TCase cases[] = {
        {{}, "expected INPUT MASK OUTPUT"},
        {{Path("missing.png"), Path("mask.png"), Path("keep.png")}, "no such file"},
        {{Path("garbage.png"), Path("mask.png"), Path("keep.png")}, "can't read"},
        {{Path("in.png"), Path("small-mask.png"), Path("keep.png")}, "the mask is 20x20"},
        {{Path("in.png"), Path("empty-mask.png"), Path("keep.png")}, "marks no damage"},
        {{Path("in.png"), Path("mask.png"), Path("out.xyz")}, "unknown picture type"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--grow", "-1"}, "--grow needs"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--quality", "101"},
         "--quality needs"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--bogus"}, "unknown option"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--kernel", "x"}, "--kernel takes"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png/out.png")}, "can't write"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunTool(c.Arguments);
        EXPECT_NE(run.ExitCode, 0) << c.Message;
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Message))) << run.Err.toStdString();
        // Exactly one newline: the whole report is a single line.
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
    }
    // keep.png still holds its bytes after all cases, so no failing run wrote to its output.
    QFile kept(Path("keep.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "previous contents");
    EXPECT_FALSE(QFile::exists(Path("out.xyz")));
    // --help alone is not an error.
    EXPECT_EQ(RunTool({"--help"}).ExitCode, 0);
}

} // namespace

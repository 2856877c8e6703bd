// The command-line repair tool, run as a user runs it.
#include "support/JpegCoefficients.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Outcome of one run of the tool: its exit code, or -1 when it did not end normally, and both
// output streams decoded as UTF-8.
struct TRun {
    int ExitCode = -1;
    QString Out, Err;
};

// Limits the tool's process sets on itself before it starts (RLIMIT_FSIZE, RLIMIT_AS...).
struct TLimit {
    // -1 means no limit is set; otherwise Value becomes both the soft and the hard limit.
    int Resource = -1;
    rlim_t Value = 0;
};

// Runs the tool at the path the build supplies, waiting up to two minutes and reading both streams
// after it ends; a timeout is a failed expectation, not an abort. The modifier runs in the child
// between fork and exec, so only the tool is limited, never the test process.
TRun RunTool(const QStringList& Arguments, TLimit Limit = {}) {
    QProcess process;
    if (Limit.Resource >= 0)
        process.setChildProcessModifier([Limit] {
            // Soft and hard limit are equal, so the tool cannot raise its own limit back.
            const rlimit limit{Limit.Value, Limit.Value};
            ::setrlimit(Limit.Resource, &limit);
        });
    process.start(QStringLiteral(LUMIVEX_REPAIR_TOOL), Arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    // A crashed or killed run has no meaningful exit code, hence -1, which matches none of the
    // codes the tests expect.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Smooth random colours repeating every 36 × 30 pixels: every hole has an exact match.
QImage Texture(int Width, int Height) {
    // RGB888, the format the output is converted to in every comparison.
    QImage image(Width, Height, QImage::Format_RGB888);
    const auto random = [](int x, int y) {
        // Hash of a lattice point; unsigned arithmetic wraps, so any coordinates give a defined
        // value.
        std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
        h = (h ^ (h >> 13)) * 0x5bd1e995u;
        return h ^ (h >> 15);
    };
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // A tile is 6×5 cells of 6 pixels; cx, cy choose the cell, fx, fy the offset within
            // it, e.g. x = 40, y = 7 gives cell (0, 1) at offset (4, 1).
            const int tx = x % 36, ty = y % 30, cx = tx / 6, cy = ty / 6, fx = tx % 6, fy = ty % 6;
            int rgb[3];
            for (int c = 0; c < 3; ++c) {
                const auto v = [&](int i, int j) {
                    // One byte of the hash per channel, brought into 30..220, well apart from the
                    // painted red.
                    return int((random(i, j) >> (8 * c)) % 191) + 30;
                };
                const int top = v(cx, cy) * (6 - fx) + v(cx + 1, cy) * fx;
                const int bottom = v(cx, cy + 1) * (6 - fx) + v(cx + 1, cy + 1) * fx;
                // Weights along x and along y each sum to 6, 36 in all, and the 18 added rounds to
                // nearest; at offset (0, 0) the pixel is the corner value itself.
                rgb[c] = (top * (6 - fy) + bottom * fy + 18) / 36;
            }
            image.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    return image;
}

// The coefficients of a JPEG file the tool wrote.
fixtures::TCoefficients ReadJpegBlocks(const QString& FileName) {
    // A failed open is only reported, and the empty data that follows goes to the coefficient
    // reader.
    QFile file(FileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    return fixtures::ReadCoefficients(
        {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())});
}

// Each test starts in its own temporary folder with in.png, the texture with two red discs, and
// mask.png, those discs in white on black; FOriginal holds the clean texture.
class RepairTool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FFolder.isValid());
        FOriginal = Texture(160, 120);
        QImage damaged = FOriginal;
        // Black is undamaged, white marks what to repair.
        QImage mask(160, 120, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter paint(&damaged), marks(&mask);
        paint.setPen(Qt::NoPen), marks.setPen(Qt::NoPen);
        paint.setBrush(Qt::red), marks.setBrush(Qt::white);
        // Both painters fill the same radius-6 discs without outline, so damage and mask cover the
        // same pixels, in two regions apart from each other.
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

TEST_F(RepairTool, RestoresTheDamagedPlacesExactly) {
    // The search copies the fixture's repeating texture back exactly.
    const TRun run = RunTool({Path("in.png"), Path("mask.png"), Path("out.png"), "--list",
                              "--timing", "--mode", "search"});
    // Search mode is asked for explicitly, since the default routes areas by width and fills these
    // discs smoothly.
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage out(Path("out.png"));
    ASSERT_EQ(out.size(), FOriginal.size());
    EXPECT_EQ(out.convertToFormat(QImage::Format_RGB888), FOriginal);

    const QStringList lines = run.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    // Regions in the order of their first pixel: the one higher up first.
    EXPECT_TRUE(lines[0].startsWith("region 0 rect 91 42 18 17 rim ")) << lines[0].toStdString();
    // A candidate line: two whole numbers, a digit 0 to 7 and a signed number, decimal or exponent
    // form.
    EXPECT_TRUE(QRegularExpression(R"(^\d+ \d+ [0-7] -?[0-9.e+-]+$)").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_TRUE(run.Out.contains(QRegularExpression("\nregion 1 rect 31 82 18 17 ")));
    // The time figure must be a whole line of its own.
    EXPECT_TRUE(run.Out.contains(QRegularExpression("\nALGO_SECONDS=[0-9.]+\n")));
}

// The default fast search and --reference must print byte-identical listings.
TEST_F(RepairTool, PlainAndFastSearchListTheSameCandidates) {
    const TRun fast = RunTool({Path("in.png"), Path("mask.png"), Path("a.png"), "--list"});
    const TRun plain =
        RunTool({Path("in.png"), Path("mask.png"), Path("b.png"), "--list", "--reference"});
    ASSERT_EQ(fast.ExitCode, 0);
    EXPECT_EQ(fast.Out, plain.Out);
}

// A thin scratch goes to the smooth fill, the discs to the search; the search mode is the
// default's result, bit for bit.
TEST_F(RepairTool, ModesRouteAreasByTheirWidth) {
    // Starts from the fixture's damaged picture and mask and draws a red 2-pixel scratch from (10,
    // 10) to (150, 30) into both.
    QImage damaged(Path("in.png")), mask(Path("mask.png"));
    {
        // The painters live in their own block so they end before the images are saved below.
        QPainter paint(&damaged), marks(&mask);
        paint.setPen(QPen(Qt::red, 2)), marks.setPen(QPen(Qt::white, 2));
        paint.drawLine(10, 10, 150, 30), marks.drawLine(10, 10, 150, 30);
    }
    ASSERT_TRUE(damaged.save(Path("scratched.png")));
    ASSERT_TRUE(mask.save(Path("scratch-mask.png")));
    // Every run repairs the scratched picture with --list, followed by the mode arguments given.
    const auto run = [&](const QString& Output, const QStringList& Mode) {
        return RunTool(
            QStringList{Path("scratched.png"), Path("scratch-mask.png"), Path(Output), "--list"} +
            Mode);
    };
    const TRun automatic = run("auto.png", {"--mode", "auto"});
    ASSERT_EQ(automatic.ExitCode, 0) << automatic.Err.toStdString();
    // Three regions: the two discs and the scratch.
    const QStringList regions = automatic.Out.split('\n').filter(QRegularExpression("^region "));
    ASSERT_EQ(regions.size(), 3);
    // At the default widening all three, discs included, are routed as thin and filled smoothly.
    EXPECT_EQ(automatic.Out.count(" route thin fill smooth\n"), 3) << automatic.Out.toStdString();
    // Widened by 4 (auto is the default), the spots are medium areas, pasted.
    const TRun grown = run("grown.png", {"--grow", "4"});
    ASSERT_EQ(grown.ExitCode, 0) << grown.Err.toStdString();
    // Exactly two medium regions filled by pasting, which are the discs; the scratch is not among
    // them.
    EXPECT_EQ(grown.Out.count(QRegularExpression(" radius [0-9.]+ route medium fill paste\n")), 2)
        << grown.Out.toStdString();

    // The scratch continues the texture around it (its 6-pixel cells change by up to 30 levels
    // a pixel; a red line left behind would be off by a hundred).
    const QImage repaired = QImage(Path("auto.png")).convertToFormat(QImage::Format_RGB888);
    // Mean absolute error per channel over the scratch's masked pixels, compared with the clean
    // texture.
    double error = 0;
    int count = 0;
    // Only rows above 36 count: the scratch runs from row 10 to row 30, while the upper disc
    // begins near row 44, so the discs are left out.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < 160; ++x)
            if (qGray(mask.pixel(x, y)) >= 128 && y < 36) {
                const QRgb a = repaired.pixel(x, y), b = FOriginal.pixel(x, y);
                error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                         std::abs(qBlue(a) - qBlue(b));
                // Three channels per pixel, so error / count is a per-channel mean, held below 10
                // levels.
                count += 3;
            }
    ASSERT_GT(count, 0);
    EXPECT_LT(error / count, 10.0);

    // Forcing a mode routes all three regions to the same fill, whatever their width.
    const TRun smooth = run("smooth.png", {"--mode", "smooth"});
    ASSERT_EQ(smooth.ExitCode, 0);
    EXPECT_EQ(smooth.Out.count(" fill smooth"), 3);
    const TRun search = run("search.png", {"--mode", "search"});
    ASSERT_EQ(search.ExitCode, 0);
    EXPECT_EQ(search.Out.count(" fill search"), 3);
    // Auto is the default.
    const TRun plain = run("default.png", {});
    // The default gives the same listing as auto and an identical picture.
    EXPECT_EQ(automatic.Out, plain.Out);
    EXPECT_EQ(QImage(Path("auto.png")), QImage(Path("default.png")));
}

// An area left as it was is a failure unless the user accepts partial repairs: each is named with
// its rectangle and reason, and without --partial nothing is written.
TEST_F(RepairTool, AreasLeftUnchangedAreNamedAndFailTheRun) {
    // A mask covering every pixel leaves nothing undamaged to match against.
    QImage whole(160, 120, QImage::Format_Grayscale8);
    whole.fill(255);
    ASSERT_TRUE(whole.save(Path("whole-mask.png")));
    // Lines is a regular expression matched from the start of the error stream.
    const struct {
        const char* Mask;
        const char* Option;
        const char* Lines; // what the error stream names, before the closing line
    } cases[] = {
        {"mask.png", "--candidate=100000",
         "area 0 at 91,42 18x17 left unchanged: it has fewer candidates than the one asked for\n"
         ".*area 1 at 31,82 18x17 left unchanged: it has fewer candidates"},
        {"whole-mask.png", "",
         "area 0 at 0,0 160x120 left unchanged: it has no undamaged surroundings to match"},
    };
    for (const auto& c : cases) {
        QStringList arguments{Path("in.png"), Path(c.Mask), Path("out.bmp"), "--mode", "search"};
        // "--candidate=100000" becomes the two arguments "--candidate" and "100000"; an empty
        // option adds nothing.
        if (QString option = c.Option; !option.isEmpty())
            arguments += option.split('=');
        const TRun failed = RunTool(arguments);
        // Exit code 3 marks areas left unchanged, apart from the 1 of the write failures tested
        // further down.
        EXPECT_EQ(failed.ExitCode, 3) << c.Mask;
        // DotMatchesEverythingOption lets ".*" span the lines between the two areas' reports.
        EXPECT_TRUE(
            failed.Err.contains(QRegularExpression(QString("^lumivex-repair: ") + c.Lines,
                                                   QRegularExpression::DotMatchesEverythingOption)))
            << failed.Err.toStdString();
        // The closing line says the output was not written and points to --partial.
        EXPECT_TRUE(failed.Err.endsWith("was not written (--partial writes the others)\n"));
        // Without --partial no output file exists at all.
        EXPECT_FALSE(QFile::exists(Path("out.bmp")));

        // The same arguments plus --partial: the run succeeds, still names the areas, and writes a
        // picture in which they are untouched, so it equals the input.
        const TRun partial = RunTool(arguments << "--partial");
        ASSERT_EQ(partial.ExitCode, 0) << partial.Err.toStdString();
        EXPECT_TRUE(partial.Err.contains("left unchanged"));
        EXPECT_EQ(QImage(Path("out.bmp")).convertToFormat(QImage::Format_RGB888),
                  QImage(Path("in.png")).convertToFormat(QImage::Format_RGB888));
        // Removed so the next case's check that out.bmp is absent starts from nothing.
        QFile::remove(Path("out.bmp"));
    }
}

TEST_F(RepairTool, ARepairedCameraPhotographKeepsItsMetadata) {
    ASSERT_TRUE(QImage(Path("in.png")).save(Path("camera.jpg"), "JPEG", 95));
    // Tags the JPEG copy with exiftool, which must be on the path, and fails the test if tagging
    // fails.
    QProcess tag;
    tag.start("exiftool", {"-q", "-overwrite_original", "-Make=Lumicam", "-Model=LX 100",
                           "-ModifyDate=2021:05:06 07:08:09", Path("camera.jpg")});
    ASSERT_TRUE(tag.waitForFinished(60000));
    ASSERT_EQ(tag.exitCode(), 0) << tag.readAllStandardError().toStdString();

    // A plain repair without options must carry the tags over into the output JPEG.
    const TRun run = RunTool({Path("camera.jpg"), Path("mask.png"), Path("out.jpg")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(QImage(Path("out.jpg")).size(), FOriginal.size());
    QProcess read;
    // -s3 prints bare values, one per line, in the order asked.
    read.start("exiftool", {"-s3", "-Make", "-Model", "-ModifyDate", Path("out.jpg")});
    ASSERT_TRUE(read.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()),
              "Lumicam\nLX 100\n2021:05:06 07:08:09\n");
}

TEST_F(RepairTool, ARepairedJpegKeepsItsDataAwayFromTheDamage) {
    ASSERT_TRUE(QImage(Path("in.png")).save(Path("camera.jpg"), "JPEG", 90));
    // Search mode, so the damaged areas are pasted from the texture and the repaired centre lands
    // near the original.
    const TRun run =
        RunTool({Path("camera.jpg"), Path("mask.png"), Path("out.jpg"), "--mode", "search"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();

    // The quantised DCT blocks of input and output, compared block by block below.
    const fixtures::TCoefficients before = ReadJpegBlocks(Path("camera.jpg"));
    const fixtures::TCoefficients after = ReadJpegBlocks(Path("out.jpg"));
    ASSERT_EQ(after.Components.size(), before.Components.size());
    // The repaired areas (the damage widened by --grow 3), and a block's distance around them.
    const QRect damage[] = {QRect(91, 42, 18, 17).adjusted(-8, -8, 8, 8),
                            QRect(31, 82, 18, 17).adjusted(-8, -8, 8, 8)};
    // The first component's sampling factors give the MCU size: 16×16 for 2×2 sampling, 8×8 for
    // 1×1.
    const int mcuWidth = 8 * before.Components[0].H, mcuHeight = 8 * before.Components[0].V;
    int far = 0, kept = 0, changed = 0;
    for (std::size_t c = 0; c < before.Components.size(); ++c) {
        const auto& b = before.Components[c];
        const auto& a = after.Components[c];
        ASSERT_EQ(a.Wb, b.Wb);
        ASSERT_EQ(a.Hb, b.Hb);
        EXPECT_EQ(a.Table, b.Table); // the source's quantisation, not quality 95's
        // bw and bh are the pixels one block spans: full-size luma in a 16×16 MCU gives 8, 1×1
        // chroma gives 16. Each block's MCU corner is its pixel position rounded down, e.g. luma
        // block x = 5 at pixel 40 lies in the MCU at 32.
        const int bw = mcuWidth / b.H, bh = mcuHeight / b.V;
        for (int y = 0; y < b.Hb; ++y)
            for (int x = 0; x < b.Wb; ++x) {
                // The MCU holding this block.
                const QRect mcu(x * bw / mcuWidth * mcuWidth, y * bh / mcuHeight * mcuHeight,
                                mcuWidth, mcuHeight);
                // 64 coefficients per block, compared bitwise.
                const bool same =
                    std::memcmp(a.Block(x, y), b.Block(x, y), 64 * sizeof(JCOEF)) == 0;
                // An MCU clear of both widened areas must keep all its blocks; the rest only count
                // when they differ.
                if (!mcu.intersects(damage[0]) && !mcu.intersects(damage[1])) {
                    ++far, kept += same;
                    EXPECT_TRUE(same) << c << ": " << x << "," << y;
                } else {
                    changed += !same;
                }
            }
    }
    // Rules out the untouched-block check passing with no blocks checked.
    EXPECT_GT(far, 0);
    EXPECT_EQ(kept, far);
    EXPECT_GT(changed, 0); // the damage did go
    // The damage is repaired: close to the undamaged texture there.
    const QImage out = QImage(Path("out.jpg")).convertToFormat(QImage::Format_RGB888);
    // The centre of the upper disc; red and green must come within 24 levels, leaving room for
    // JPEG loss.
    const QColor centre = out.pixelColor(100, 50), original = FOriginal.pixelColor(100, 50);
    EXPECT_NEAR(centre.red(), original.red(), 24);
    EXPECT_NEAR(centre.green(), original.green(), 24);
}

TEST_F(RepairTool, AGivenQualityCompressesTheWholePictureAnew) {
    // Saved at quality 90, so a table of 50 in the output can only come from the tool encoding
    // anew.
    ASSERT_TRUE(QImage(Path("in.png")).save(Path("camera.jpg"), "JPEG", 90));
    const TRun run =
        RunTool({Path("camera.jpg"), Path("mask.png"), Path("out.jpg"), "--quality", "50"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const fixtures::TCoefficients after = ReadJpegBlocks(Path("out.jpg"));
    // Three components: luminance and two chrominance.
    ASSERT_EQ(after.Components.size(), 3u);
    // Quality 50 is the standard luminance table itself: 16 11 10 16 24 ...
    EXPECT_EQ(after.Components[0].Table[0], 16);
    EXPECT_EQ(after.Components[0].Table[1], 11);
    EXPECT_EQ(after.Components[0].Table[63], 99);
    EXPECT_EQ(QImage(Path("out.jpg")).size(), FOriginal.size());
}

// A small JPEG whose header then declares Width × Height pixels.
QByteArray JpegDeclaring(int Width, int Height) {
    // Saves a 32×32 texture as JPEG into memory and patches the first baseline frame header: after
    // the FF C0 marker come a 2-byte length and a precision byte, then height and width as
    // big-endian 16-bit values at offsets 5–6 and 7–8. The coded data stays 32×32.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    Texture(32, 32).save(&buffer, "JPEG", 90);
    // Starts after the 2-byte start marker; i + 9 < size keeps i + 8 inside the data.
    for (qsizetype i = 2; i + 9 < data.size(); ++i)
        if (quint8(data[i]) == 0xFF && quint8(data[i + 1]) == 0xC0) {
            // Only the low 16 bits are stored: 60000 becomes the bytes 234 and 96.
            data[i + 5] = char(Height >> 8), data[i + 6] = char(Height);
            data[i + 7] = char(Width >> 8), data[i + 8] = char(Width);
            break;
        }
    return data;
}

// A PNG chunk: length, type, data and checksum.
[[maybe_unused]] QByteArray PngChunk(const QByteArray& TypeAndData) {
    // Bitwise CRC-32 as PNG computes it, over type and data, starting from all ones and inverted
    // at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : TypeAndData) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc = ~crc;
    QByteArray chunk;
    const auto put = [&chunk](quint32 Value) {
        // Writes a 32-bit value big-endian, most significant byte first.
        for (int shift : {24, 16, 8, 0})
            chunk += char(Value >> shift);
    };
    // The stored length counts only the data, so the 4 type bytes are taken off; PngChunk("IDAT")
    // gets length 0.
    put(quint32(TypeAndData.size() - 4));
    chunk += TypeAndData;
    put(crc);
    return chunk;
}

// A PNG file that declares Width × Height grey pixels and holds none.
[[maybe_unused]] QByteArray PngHeaderDeclaring(quint32 Width, quint32 Height) {
    // Width and height go in big-endian; the bytes after them set compression and filter methods
    // to 0 as well, the empty IDAT holds no pixels and IEND closes the file, so a reader learns
    // the size from the header alone.
    QByteArray header("IHDR");
    for (quint32 value : {Width, Height})
        for (int shift : {24, 16, 8, 0})
            header += char(value >> shift);
    header += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk(header) + PngChunk("IDAT") +
           PngChunk("IEND");
}

// Fails the current test when the file cannot be created; the file is closed when it goes out of
// scope.
void WriteFile(const QString& Name, const QByteArray& Data) {
    QFile file(Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Data);
}

// Every bad call must exit non-zero with exactly one error line holding the given text, and none
// may write to keep.png or create anything at the output path.
TEST_F(RepairTool, BadInputFailsWithOneLineAndWritesNothing) {
    QFile garbage(Path("garbage.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("\x89PNG\r\n\x1a\n not really");
    garbage.close();
    QImage(20, 20, QImage::Format_Grayscale8).save(Path("small-mask.png"));
    QImage empty(160, 120, QImage::Format_Grayscale8);
    empty.fill(0);
    empty.save(Path("empty-mask.png"));
    QFile keep(Path("keep.png"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("previous contents");
    keep.close();
    // A folder given as input must be refused as not a regular file.
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    // A FIFO as input: with no writer, opening it to read would block, and the expected message
    // shows it is refused by its type instead.
    ASSERT_EQ(::mkfifo(Path("fifo.png").toLocal8Bit().constData(), 0600), 0);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(FOriginal.save(&buffer, "JPEG", 90));
    // A valid JPEG cut to half its length, with the end marker appended, so the file ends properly
    // but its scan data is short.
    WriteFile(Path("half.jpg"), jpeg.left(jpeg.size() / 2) + "\xFF\xD9");
    // The whole JPEG minus its last two bytes, the end marker.
    WriteFile(Path("no-end.jpg"), jpeg.left(jpeg.size() - 2));
    // The header claims 60000×8000 while the data and the 160×120 mask are small.
    WriteFile(Path("huge.jpg"), JpegDeclaring(60000, 8000));

    struct TCase {
        QStringList Arguments;
        const char* Message;
    };
    // /dev/zero is a character device as mask; the two write cases give an output path under a
    // plain file and under a folder that does not exist, each reported with the system's reason.
    const TCase cases[] = {
        {{}, "expected INPUT MASK OUTPUT"},
        {{Path("missing.png"), Path("mask.png"), Path("keep.png")}, "No such file"},
        {{Path("folder"), Path("mask.png"), Path("keep.png")}, "folder: not a regular file"},
        {{Path("fifo.png"), Path("mask.png"), Path("keep.png")}, "fifo.png: not a regular file"},
        {{Path("in.png"), "/dev/zero", Path("keep.png")}, "mask /dev/zero: not a regular file"},
        {{Path("garbage.png"), Path("mask.png"), Path("keep.png")}, "damaged PNG file"},
        {{Path("half.jpg"), Path("mask.png"), Path("keep.png")}, "the JPEG data is damaged"},
        {{Path("huge.jpg"), Path("mask.png"), Path("keep.png")},
         "the mask is 160x120 but the picture is 60000x8000"},
        {{Path("in.png"), Path("small-mask.png"), Path("keep.png")}, "the mask is 20x20"},
        {{Path("in.png"), Path("empty-mask.png"), Path("keep.png")}, "marks no damage"},
        {{Path("in.png"), Path("mask.png"), Path("out.xyz")}, "unknown picture type"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--grow", "-1"}, "--grow needs"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--quality", "101"},
         "--quality needs"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--threads", "100000"},
         "--threads needs a whole number from 0 to 256"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--bogus"}, "unknown option"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--mode", "best"},
         "--mode takes search, smooth or auto"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png"), "--kernel", "x"}, "--kernel takes"},
        {{Path("in.png"), Path("mask.png"), Path("keep.png/out.png")},
         "can't write the file (Not a directory)"},
        {{Path("in.png"), Path("mask.png"), Path("missing/out.png")},
         "can't write the file (No such file or directory)"},
    };
    for (const TCase& c : cases) {
        const TRun run = RunTool(c.Arguments);
        EXPECT_NE(run.ExitCode, 0) << c.Message;
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Message))) << run.Err.toStdString();
        // Exactly one newline per failed run: the whole report is one line.
        EXPECT_EQ(run.Err.count('\n'), 1) << run.Err.toStdString();
    }
    // keep.png still holds its bytes, so no failing run wrote to its output.
    QFile kept(Path("keep.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "previous contents");
    EXPECT_FALSE(QFile::exists(Path("out.xyz")));
    // The missing output folder was not created either.
    EXPECT_FALSE(QFile::exists(Path("missing")));
    EXPECT_EQ(RunTool({"--help"}).ExitCode, 0);

    // Only the end marker missing: every row is there, so it is repaired like the whole file.
    const TRun noEnd = RunTool({Path("no-end.jpg"), Path("mask.png"), Path("no-end.png")});
    // The end marker's absence alone is no error.
    ASSERT_EQ(noEnd.ExitCode, 0) << noEnd.Err.toStdString();
    WriteFile(Path("whole.jpg"), jpeg);
    ASSERT_EQ(RunTool({Path("whole.jpg"), Path("mask.png"), Path("whole.png")}).ExitCode, 0);
    // The picture decoded without its end marker repairs to the same result as the complete file.
    EXPECT_EQ(QImage(Path("no-end.png")), QImage(Path("whole.png")));

    // The huge picture was refused by its header alone, before any of it was decoded.
    rusage usage{};
    // With RUSAGE_CHILDREN, ru_maxrss is the largest peak of any waited-for child so far, in
    // kilobytes on Linux, so the 400 MB bound holds for every tool run before this point.
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 400 * 1024) << "kilobytes";
}

TEST_F(RepairTool, WriteFailuresSayWhyAndLeaveNothingBehind) {
    // Under a file-size limit the write fails and is reported; the limit's signal is no death.
    const TRun limited =
        RunTool({Path("in.png"), Path("mask.png"), Path("out.bmp")}, {RLIMIT_FSIZE, 4096});
    // A BMP of 160×120×3 = 57600 pixel bytes exceeds the 4096-byte limit; the tool reports the
    // failure and exits with 1.
    EXPECT_EQ(limited.ExitCode, 1);
    EXPECT_EQ(limited.Err, "lumivex-repair: output " + Path("out.bmp") +
                               ": can't write the file (File too large)\n");
    // Only the fixture's two files remain, so no partial output or temporary file is left behind.
    EXPECT_EQ(QDir(Path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"in.png", "mask.png"}));

    // A link as the output: the file it points at is replaced, the link stays.
    ASSERT_TRUE(QDir().mkdir(Path("real")));
    WriteFile(Path("real/out.png"), "old");
    // The link's relative target is resolved from the link's own folder, that is real/out.png in
    // the test folder.
    ASSERT_TRUE(QFile::link("real/out.png", Path("link.png")));
    ASSERT_EQ(
        RunTool({Path("in.png"), Path("mask.png"), Path("link.png"), "--mode", "search"}).ExitCode,
        0);
    // Writing through the link keeps it a link and puts the repaired picture in its target.
    EXPECT_TRUE(QFileInfo(Path("link.png")).isSymLink());
    EXPECT_EQ(QImage(Path("real/out.png")).convertToFormat(QImage::Format_RGB888), FOriginal);

    // A link to a device or a pipe, and a write-protected file, are refused and left alone.
    ASSERT_EQ(::mkfifo(Path("fifo").toLocal8Bit().constData(), 0600), 0);
    // Links to a FIFO and to a character device; neither target may be replaced by a regular file.
    ASSERT_TRUE(QFile::link("fifo", Path("to-fifo.png")));
    ASSERT_TRUE(QFile::link("/dev/null", Path("to-null.png")));
    WriteFile(Path("protected.png"), "kept");
    // Read-only for everyone.
    ASSERT_EQ(::chmod(Path("protected.png").toLocal8Bit().constData(), 0444), 0);
    const struct {
        const char* Output;
        const char* Reason;
    } refused[] = {{"to-fifo.png", "not a regular file"},
                   {"to-null.png", "not a regular file"},
                   {"protected.png", "the file is write-protected"}};
    // Each refusal exits with 1 and one exact line naming the output and the reason.
    for (const auto& r : refused) {
        const TRun run = RunTool({Path("in.png"), Path("mask.png"), Path(r.Output)});
        EXPECT_EQ(run.ExitCode, 1) << r.Output;
        EXPECT_EQ(run.Err, "lumivex-repair: output " + Path(r.Output) + ": can't write the file (" +
                               r.Reason + ")\n");
    }
    // Afterwards the FIFO is still a FIFO and /dev/null still a character device.
    struct stat info {};
    EXPECT_TRUE(::stat(Path("fifo").toLocal8Bit().constData(), &info) == 0 &&
                S_ISFIFO(info.st_mode));
    EXPECT_TRUE(::stat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
    // The write-protected file kept its contents.
    QFile kept(Path("protected.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
}

// The picture's diagonal is √(160² + 120²) = 200, so --grow 200 already covers it all; --partial
// is needed because an area covering everything has no surroundings to match.
TEST_F(RepairTool, ExtremeOptionsStayWithinThePicture) {
    // Any widening beyond the picture's diagonal covers the whole picture, as the diagonal does.
    ASSERT_EQ(
        RunTool({Path("in.png"), Path("mask.png"), Path("wide.png"), "--grow", "200", "--partial"})
            .ExitCode,
        0);
    const TRun huge = RunTool({Path("in.png"), Path("mask.png"), Path("huge.png"), "--grow",
                               "1000000", "--threads", "256", "--partial"});
    ASSERT_EQ(huge.ExitCode, 0) << huge.Err.toStdString();
    // A widening of a million gives the same picture as one of 200.
    EXPECT_EQ(QImage(Path("huge.png")), QImage(Path("wide.png")));
}

#ifndef __SANITIZE_ADDRESS__ // the sanitizer's shadow memory does not fit an address-space limit
TEST_F(RepairTool, APictureTooLargeForTheMemoryIsRefusedBeforeDecoding) {
    // Picture and mask both declare 60000 × 8000 = 480,000,000 pixels, so the sizes agree and only
    // the memory estimate can refuse the run.
    WriteFile(Path("huge.jpg"), JpegDeclaring(60000, 8000));
    WriteFile(Path("huge-mask.png"), PngHeaderDeclaring(60000, 8000));
    // Address space limited to 3 << 30 bytes, 3 GiB.
    const TRun run = RunTool({Path("huge.jpg"), Path("huge-mask.png"), Path("out.png")},
                             {RLIMIT_AS, rlim_t{3} << 30});
    EXPECT_EQ(run.ExitCode, 1);
    // The regex ends in \n$, so the memory message is the report's last line.
    EXPECT_TRUE(run.Err.contains(QRegularExpression(
        "huge.jpg: the picture needs 8.2 GB of memory, but only [0-9.]+ GB are available\n$")))
        << run.Err.toStdString();
}
#endif

// A picture with transparency is repaired on its colours; its opacity goes unchanged into a
// PNG or TIFF, and a JPEG or BMP gets it on white with a note on the error stream.
TEST_F(RepairTool, TransparencyStaysWhereTheOutputKeepsItAndIsNotedWhereNot) {
    // Rows 0-19 transparent (their colours kept), 20-29 half, the rest (and the damage) opaque.
    QImage rgba = QImage(Path("in.png")).convertToFormat(QImage::Format_ARGB32);
    // Rows 0–19 get alpha 0 and rows 20–29 alpha 128, keeping their colours; the discs, lower
    // down, stay opaque.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < rgba.width(); ++x) {
            const QRgb p = rgba.pixel(x, y);
            rgba.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), y < 20 ? 0 : 128));
        }
    ASSERT_TRUE(rgba.save(Path("rgba.png")));
    // The colours as stored, which the tool reads.
    rgba = QImage(Path("rgba.png")).convertToFormat(QImage::Format_ARGB32);
    // KeepsAlpha says whether the format stores opacity, Tolerance is the largest per-channel
    // difference allowed, and Note is the expected note or none.
    struct TCase {
        const char* File;
        bool KeepsAlpha;
        int Tolerance;
        const char* Note;
    };
    const TCase cases[] = {
        {"out.png", true, 0, nullptr},
        // Qt reads a TIFF's half transparent colours through premultiplied values.
        {"out.tif", true, 1, nullptr},
        {"out.bmp", false, 0,
         "BMP keeps no transparency: the transparent parts are saved on white"},
        {"out.jpg", false, 16,
         "JPEG keeps no transparency: the transparent parts are saved on white"},
    };
    for (const TCase& c : cases) {
        // Names the output file in every failure message from this case.
        SCOPED_TRACE(c.File);
        const TRun run =
            RunTool({Path("rgba.png"), Path("mask.png"), Path(c.File), "--mode", "search"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        // The note must be the error stream's only line, its exact text.
        if (c.Note)
            EXPECT_EQ(run.Err.toStdString(), "lumivex-repair: note: output " +
                                                 Path(c.File).toStdString() + ": " + c.Note + "\n");
        else
            EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        const QImage file(Path(c.File));
        EXPECT_EQ(file.hasAlphaChannel(), c.KeepsAlpha);
        const QImage out = file.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(out.size(), FOriginal.size());
        int worst = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb o = out.pixel(x, y), in = rgba.pixel(x, y);
                // Where opacity is kept it must match exactly; fully transparent pixels then have
                // no colour worth checking.
                if (c.KeepsAlpha) {
                    ASSERT_EQ(qAlpha(o), qAlpha(in)) << x << "," << y;
                    if (qAlpha(in) == 0)
                        continue;
                }
                // The undamaged texture, on white where the file keeps no opacity.
                const QRgb colour = y < 30 ? in : FOriginal.pixel(x, y);
                // shown composites on white: C = 100 at a = 128 gives (12800 + 32385 + 127) / 255
                // = 177, and a = 255 returns C unchanged.
                const auto shown = [&](int C) {
                    // Formats that keep alpha are compared on their unblended colours.
                    const int a = c.KeepsAlpha ? 255 : qAlpha(in);
                    return (C * a + 255 * (255 - a) + 127) / 255;
                };
                const QRgb expected =
                    qRgb(shown(qRed(colour)), shown(qGreen(colour)), shown(qBlue(colour)));
                // The largest single-channel difference over all pixels checked.
                worst = std::max({worst, std::abs(qRed(o) - qRed(expected)),
                                  std::abs(qGreen(o) - qGreen(expected)),
                                  std::abs(qBlue(o) - qBlue(expected))});
            }
        EXPECT_LE(worst, c.Tolerance);
    }

    // A picture without transparency gets no note; one of 16 bits a sample does.
    const TRun plain = RunTool({Path("in.png"), Path("mask.png"), Path("plain.jpg")});
    // An opaque 8-bit input writes a JPEG without any note.
    ASSERT_EQ(plain.ExitCode, 0);
    EXPECT_TRUE(plain.Err.isEmpty()) << plain.Err.toStdString();
    ASSERT_TRUE(
        QImage(Path("in.png")).convertToFormat(QImage::Format_RGBX64).save(Path("deep.png")));
    const TRun deep = RunTool({Path("deep.png"), Path("mask.png"), Path("deep-out.png")});
    ASSERT_EQ(deep.ExitCode, 0);
    EXPECT_TRUE(deep.Err.endsWith(": the picture has 16 bits per channel: it is saved with 8\n"))
        << deep.Err.toStdString();
}

} // namespace

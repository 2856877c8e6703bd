// lumivex-repair: repairs the damaged areas of a picture given by a mask, as the one-click
// inpainting tool does, without a display.
#include "gxl/GXFileUtils.h"
#include "repair/RepairJob.h"
#include "repair/SearchKernels.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Larger pictures are refused rather than trusted to fit in memory.
constexpr qint64 kMaxPixels = 500'000'000;
// Pixels added around each damaged area when --grow is not given; TArguments starts from this
// value.
constexpr int kDefaultGrow = 3;
// Quality handed to the JPEG writer; WritePicture sets it only when the output format is jpeg.
constexpr int kJpegQuality = 95;

// Printed unchanged by --help; the two --list line formats it describes are the printf formats in
// main, so a change to either belongs in both.
const char* const kUsage = R"(Usage: lumivex-repair INPUT MASK OUTPUT [options]

Repairs the damaged areas of the picture INPUT and writes the result to OUTPUT.
MASK is a picture of the same size whose white pixels (grey level 128 or more) mark damage.
Each connected damaged area is filled from the place elsewhere in the picture that continues
its surroundings best, in any of eight orientations, with a smooth colour correction.
Pictures: PNG, JPEG, BMP, TIFF (OUTPUT's format follows its extension).

Options:
  --grow N        widen every damaged area by N pixels first (default 3), so that the ring
                  the search compares lies on undamaged pixels
  --candidate N   apply the N-th best candidate, counting from 0 (default 0); an area with
                  fewer candidates is left unchanged
  --list          print every area and its candidates:
                    region <i> rect <left> <top> <width> <height> rim <n> interior <n>
                    <x> <y> <orientation> <score>
  --threads N     threads for the search (default: every core)
  --reference     use the plain step-by-step search (same result, slower)
  --kernel NAME   use at most these vector instructions: portable, avx2, avx512, vnni
                  (same result; for measuring)
  --timing        print the search and transfer times, ending with ALGO_SECONDS=<seconds>
  --help          show this text
)";

// What the command line asks for; Job gathers the options that go straight to TRepairJob
// (candidate index, thread count, search method) and keeps its defaults for any not given.
struct TArguments {
    QString Input, Mask, Output;
    int Grow = kDefaultGrow;
    TRepairJob::TOptions Job;
    bool List = false;
    bool Timing = false;
};

// Every failure ends here: one line on the error stream and exit status 1, without returning, so
// callers need no error paths of their own; std::exit runs no destructors of the callers' locals.
[[noreturn]] void Fail(const std::string& Message) {
    std::fprintf(stderr, "lumivex-repair: %s\n", Message.c_str());
    std::exit(1);
}

// Reads Text as a base-10 whole number that must fill the whole argument; a missing value (the
// option last on the line), trailing characters, a minus sign or anything above 1000000 fails. For
// example "--grow 12" gives 12, while "--grow 12px" stops at the 'p' and fails.
int NonNegativeNumber(const char* Option, const char* Text) {
    char* end = nullptr;
    const long value = Text ? std::strtol(Text, &end, 10) : -1;
    if (!Text || *end != '\0' || value < 0 || value > 1'000'000)
        Fail(std::string(Option) + " needs a whole number from 0 to 1000000");
    return static_cast<int>(value);
}

// Options may stand anywhere among the file names; an option taking a value consumes the next
// argument, and an argument not starting with "--" (other than -h) counts as a file, in the order
// INPUT, MASK, OUTPUT.
TArguments ParseArguments(int argc, char* argv[]) {
    TArguments arguments;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (option == "--grow") {
            // The comma runs ++i only after the value was read, skipping the consumed argument;
            // NonNegativeNumber fails first when there is none.
            arguments.Grow = NonNegativeNumber("--grow", value), ++i;
        } else if (option == "--candidate") {
            arguments.Job.Candidate = NonNegativeNumber("--candidate", value), ++i;
        } else if (option == "--threads") {
            arguments.Job.Threads = NonNegativeNumber("--threads", value), ++i;
        } else if (option == "--list") {
            arguments.List = true;
        } else if (option == "--timing") {
            arguments.Timing = true;
        } else if (option == "--kernel") {
            // A missing name becomes an empty string, which matches no level and so fails below.
            const std::string name = value ? value : "";
            const auto level = name == "portable" ? TGXKernelLevel::Portable
                               : name == "avx2"   ? TGXKernelLevel::Avx2
                               : name == "avx512" ? TGXKernelLevel::Avx512
                               : name == "vnni"   ? TGXKernelLevel::Avx512Vnni
                                                  : std::optional<TGXKernelLevel>{};
            if (!level)
                Fail("--kernel takes portable, avx2, avx512 or vnni");
            GXSetKernelLevel(*level);
            ++i;
        } else if (option == "--reference") {
            arguments.Job.Method = TAreaCorrelator::TSearchMethod::Reference;
        } else if (option.starts_with("--")) {
            Fail("unknown option " + option + " (see --help)");
        } else {
            files << QString::fromLocal8Bit(argv[i]);
        }
    }
    // Checked only after the loop, so --help prints the usage even when the file names are
    // missing.
    if (files.size() != 3)
        Fail("expected INPUT MASK OUTPUT (see --help)");
    arguments.Input = files[0], arguments.Mask = files[1], arguments.Output = files[2];
    return arguments;
}

// Some decoders print their own complaints on the error stream; the tool says it in one line.
class TQuietErrorStream {
public:
    // Keeps a duplicate of the real error stream, then points descriptor 2 at /dev/null for this
    // object's lifetime; if the duplicate can't be had the stream is left alone, since it could
    // not be put back.
    TQuietErrorStream() : FSaved(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (FSaved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    // Puts the saved stream back on descriptor 2 and releases the copy; the objects live in short
    // blocks, so every Fail message after them reaches the terminal.
    ~TQuietErrorStream() {
        if (FSaved >= 0) {
            ::dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
        }
    }
    // Not copyable: two copies would restore and close the same saved descriptor twice.
    TQuietErrorStream(const TQuietErrorStream&) = delete;
    TQuietErrorStream& operator=(const TQuietErrorStream&) = delete;

private:
    int FSaved;
};

// Role only prefixes messages, e.g. "mask scan.png: no such file". The file is checked, then its
// size is asked for, then it is decoded, so an oversized picture is refused before its pixels are
// allocated.
QImage ReadPicture(const QString& FileName, const char* Role) {
    const std::string name = std::string(Role) + " " + FileName.toStdString();
    if (!QFileInfo(FileName).isFile())
        Fail(name + ": no such file");
    QImageReader reader(FileName);
    // No rotation from embedded orientation data: picture and mask are both taken as stored, so
    // their pixels line up one to one.
    reader.setAutoTransform(false);
    QSize size;
    {
        const TQuietErrorStream quiet;
        size = reader.size();
    }
    // An invalid size (a reader that can't tell it without decoding) skips this limit. The product
    // is taken in 64 bits: 30000 × 20000 = 600000000 would overflow int, and here it is refused.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        Fail(name + ": the picture is larger than 500 megapixels");
    QImage image;
    {
        const TQuietErrorStream quiet;
        image = reader.read();
    }
    // A null image means decoding failed; the reader's message is reported now that the error
    // stream is back.
    if (image.isNull())
        Fail(name + ": can't read the picture (" + reader.errorString().toStdString() + ")");
    return image;
}

// The picture as 24-bit rows in memory of our own.
void ToPixels(const QImage& Image, TGXPixelBuffer& Pixels) {
    // BGR888 lays its bytes out as fmtBGR24 does, so rows copy byte for byte; they are copied one
    // at a time because a QImage pads each scan line and the buffer has its own stride.
    const QImage rows = Image.convertToFormat(QImage::Format_BGR888);
    if (rows.isNull() || !Pixels.SetFormatAndBounds(fmtBGR24, {0, 0, rows.width(), rows.height()}))
        Fail("not enough memory for the picture");
    const std::size_t rowBytes = std::size_t(rows.width()) * 3;
    for (int y = 0; y < rows.height(); ++y)
        std::memcpy(Pixels.PixelAddress(0, y), rows.constScanLine(y), rowBytes);
}

// Grey level 128 or more marks damage (1), anything lower none (0). An all-clear mask fails before
// any widening.
TDamageMask ToMask(const QImage& Image, int Grow) {
    const QImage grey = Image.convertToFormat(QImage::Format_Grayscale8);
    TDamageMask mask;
    if (grey.isNull() || !mask.SetSize(grey.width(), grey.height()))
        Fail("not enough memory for the mask");
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            mask.At(x, y) = row[x] >= 128 ? 1 : 0;
    }
    if (mask.IsEmpty())
        Fail("the mask marks no damage (white pixels mark it)");
    if (!mask.Grow(Grow))
        Fail("not enough memory to widen the mask");
    return mask;
}

void WritePicture(const TGXPixelBuffer& Pixels, const QString& FileName) {
    // The encoder follows the extension, case-insensitively: "x.JPG" and "x.jpeg" both give jpeg,
    // and an unknown extension fails before anything is encoded.
    const QString suffix = QFileInfo(FileName).suffix().toLower();
    QByteArray format;
    if (suffix == "jpg" || suffix == "jpeg")
        format = "jpeg";
    else if (suffix == "png" || suffix == "bmp")
        format = suffix.toLatin1();
    else if (suffix == "tif" || suffix == "tiff")
        format = "tiff";
    else
        Fail("output " + FileName.toStdString() +
             ": unknown picture type (use .png, .jpg, .bmp or .tif)");

    // Wraps the repaired pixels without copying them, so Pixels must stay alive and unchanged
    // until the writer is done.
    const QImage image(Pixels.Data(), Pixels.Width(), Pixels.Height(), Pixels.Stride(),
                       QImage::Format_BGR888);
    // Encoded into memory first: nothing reaches the disk unless the whole encoding succeeded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
        writer.setQuality(kJpegQuality);
    if (!writer.write(image))
        Fail("output " + FileName.toStdString() + ": can't encode (" +
             writer.errorString().toStdString() + ")");
    // Written beside the target and renamed over it: a failure leaves any old file intact.
    if (!GXWriteFileAtomically(QFile::encodeName(FileName).toStdString(), bytes.constData(),
                               static_cast<std::size_t>(bytes.size())))
        Fail("output " + FileName.toStdString() + ": can't write the file");
}

} // namespace

// The tool reports its own failures in one line; the libraries' chatter is not for the user.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int main(int argc, char* argv[]) {
    // Installed first, so Qt's own warnings from here on, the image plug-ins' included, are
    // dropped.
    qInstallMessageHandler(QuietMessages);
    // Parsed before any Qt application object exists, so --help and argument errors are handled
    // without starting Qt.
    const TArguments arguments = ParseArguments(argc, argv);
    // Image plug-ins need an application object; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is read when this object is built, hence offscreen is set just before; it
    // replaces any QT_QPA_PLATFORM the user had set.
    QGuiApplication application(argc, argv);
    // Qt limits the memory one decoded picture may take, in megabytes; this sets it to 4096 so
    // that pictures within kMaxPixels are not refused by the reader.
    QImageReader::setAllocationLimit(4096);

    const QImage input = ReadPicture(arguments.Input, "input");
    const QImage maskImage = ReadPicture(arguments.Mask, "mask");
    // Sizes are compared as stored; a mismatch names both, e.g. "the mask is 800x600 but the
    // picture is 1024x768".
    if (input.size() != maskImage.size())
        Fail("the mask is " + std::to_string(maskImage.width()) + "x" +
             std::to_string(maskImage.height()) + " but the picture is " +
             std::to_string(input.width()) + "x" + std::to_string(input.height()));
    TGXPixelBuffer picture;
    ToPixels(input, picture);
    // The mask is built, widened and split into regions in one go; only the regions outlive this
    // line.
    const std::vector<TDamageRegion> regions = ToMask(maskImage, arguments.Grow).Regions();

    // The job works on picture in place, so after Run it holds the pixels WritePicture saves; a
    // false Run is reported as lack of memory.
    TRepairJob job(picture, arguments.Job);
    if (!job.Run(regions))
        Fail("not enough memory for the repair");

    // One header line per region, then one line per candidate, in the formats shown in kUsage;
    // %.9g gives a float score enough digits to read back as the same value.
    if (arguments.List) {
        for (std::size_t i = 0; i < job.Reports().size(); ++i) {
            const TRepairJob::TRegionReport& r = job.Reports()[i];
            std::printf("region %zu rect %d %d %d %d rim %d interior %d\n", i, r.Rect.Left,
                        r.Rect.Top, r.Rect.Width(), r.Rect.Height(), r.RimCount, r.InteriorCount);
            for (const TRepairJob::TCandidate& c : r.Candidates)
                std::printf("%d %d %d %.9g\n", c.Position.X, c.Position.Y, c.Orientation,
                            double(c.Score));
        }
    }
    WritePicture(picture, arguments.Output);
    // ALGO_SECONDS counts the search and the transfer only; reading, decoding and writing the
    // files are not included.
    if (arguments.Timing) {
        const TCandidateSearch::TStatistics& phases = job.SearchStatistics();
        std::printf("search %.6f s (prepare %.6f, coarse %.6f, climbs %.6f, %lld full "
                    "correlations)\ntransfer %.6f s\nALGO_SECONDS=%.6f\n",
                    job.SearchSeconds(), phases.PrepareSeconds, phases.CoarseSeconds,
                    phases.ClimbSeconds, static_cast<long long>(phases.Evaluations),
                    job.TransferSeconds(), job.SearchSeconds() + job.TransferSeconds());
    }
    return 0;
}

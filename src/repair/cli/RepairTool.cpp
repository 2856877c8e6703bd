// lumivex-repair: repairs the damaged areas of a picture given by a mask, as the one-click
// inpainting tool does, without a display.
#include "gxl/core/GXMemory.h"
#include "gxl/core/GXStopwatch.h"
#include "gxl/imaging/GXGPUtils.h"
#include "gxl/imaging/GXLosslessJpeg.h"
#include "repair/engine/RepairJob.h"
#include "repair/engine/SearchKernels.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr int kDefaultGrow = 3;
constexpr int kJpegQuality = 95;

const char* const kUsage = R"(Usage: lumivex-repair INPUT MASK OUTPUT [options]

Repairs the damaged areas of the picture INPUT and writes the result to OUTPUT.
MASK is a picture of the same size whose white pixels (grey level 128 or more) mark damage.
Pictures are taken as stored: an EXIF orientation (a phone photograph lying on its side) is not
applied, so MASK matches the stored size, and OUTPUT keeps the orientation for viewers to apply.
Each connected damaged area is filled by the way that suits its width (see --mode auto).
Pictures: PNG, JPEG, BMP, TIFF (OUTPUT's format follows its extension). The transparency of
INPUT goes unchanged into a PNG or TIFF OUTPUT; a JPEG or BMP OUTPUT is repaired and written on
white, and a note says so on standard error, as it does for INPUT samples of more than 8 bits
(every OUTPUT has 8). OUTPUT keeps the metadata of INPUT (camera, date, position, keywords,
colour profile) but not its embedded thumbnail. A JPEG INPUT repaired into a JPEG OUTPUT keeps its compressed data wherever the
repair left the picture as it was, so nothing more is lost there; only the blocks (8x8 or 16x16
pixels) that the repair touched are compressed anew, with INPUT's quantisation tables. Other
JPEG OUTPUTs are compressed at quality 95.

Options:
  --mode M        how areas are filled:
                    auto    (the default) by their width, measured as the inscribed radius
                            (the largest distance from a damaged pixel to an undamaged one),
                            thin areas first, each repaired area a source for the next:
                            thin (up to 8.5 pixels: scratches, hairs, specks, small spots)
                            as smooth does; medium (up to 48) from the 16 best places
                            elsewhere in the picture, blended by how well they continue a
                            band around the area and pasted seamlessly, the grain kept;
                            large (objects) from the best place, pasted seamlessly. Areas
                            too large for the search at full size are searched at a
                            coarser scale of the picture
                    search  from the best place elsewhere in the picture, in any of eight
                            orientations, with a smooth colour correction: exactly what
                            one click of the window's inpainting tool does
                    smooth  by continuing each area's surroundings into it (lines and edges
                            carried across, shading smoothly): best for scratches, hairs,
                            dust specks and small spots
  --grow N        widen every damaged area by N pixels first (default 3 for the search, 0
                  otherwise), so that the ring the search compares lies on undamaged
                  pixels; auto compares a ring 3 pixels out by itself and fills the areas
                  as given
  --candidate N   apply the N-th best candidate, counting from 0 (default 0); an area with
                  fewer candidates is left unchanged (auto: paste from the N-th on)
  --partial       accept a repair that left some areas unchanged: write OUTPUT and exit 0
                  (the areas are still named on the error stream)
  --list          print every area and its candidates:
                    region <i> rect <left> <top> <width> <height> rim <n> interior <n>
                        radius <inscribed radius> route <thin|medium|large>
                        fill <search|smooth|paste>
                    <x> <y> <orientation> <score>
  --quality Q     compress a JPEG OUTPUT anew as a whole at quality Q (0-100), also when
                  INPUT is a JPEG
  --threads N     threads for the search (default: every core)
  --reference     use the plain step-by-step search (same result, slower)
  --kernel NAME   use at most these vector instructions: portable, avx2, avx512, vnni
                  (same result; for measuring)
  --timing        print the times of reading, repairing (search, transfer) and writing,
                  ending with ALGO_SECONDS=<seconds>
  --help          show this text

An area that can't be filled (no place elsewhere in the picture can serve as its source, or it
has no undamaged surroundings) is named on the error stream with its rectangle and the reason:
  lumivex-repair: area <i> at <left>,<top> <width>x<height> left unchanged: <reason>
Unless --partial is given, OUTPUT is then not written and the exit status is 3.

Exit status: 0 every area was repaired (or --partial), 1 an error (one line on the error
stream, nothing written), 3 some areas could not be repaired (nothing written).
)";

// Exit status when areas were left unchanged and --partial was not given.
constexpr int kExitUnrepairedAreas = 3;

TRepairJob::TOptions DefaultJob() {
    TRepairJob::TOptions job;
    job.Mode = TRepairJob::TMode::Auto;
    return job;
}

struct TArguments {
    std::string Input, Mask, Output;
    int Grow = -1; // --grow; -1: the mode's default
    TRepairJob::TOptions Job = DefaultJob();
    bool List = false;
    bool Timing = false;
    bool Partial = false;
    int Quality = -1; // --quality; -1: keep a JPEG INPUT's data, else kJpegQuality
};

[[noreturn]] void Fail(const std::string& Message) {
    std::fprintf(stderr, "lumivex-repair: %s\n", Message.c_str());
    std::exit(1);
}

// The most threads the search is given, however many are asked for.
constexpr int kMaxThreads = 256;
// What a repair keeps in memory per pixel: the picture and its untouched copy (3 bytes each),
// the mask as read (3) and as marks (1), the search's bad-pixel map (1) and a JPEG's
// coefficients (up to 6).
constexpr std::int64_t kWorkingBytesPerPixel = 17;

int NonNegativeNumber(const char* Option, const char* Text, long Max = 1'000'000) {
    char* end = nullptr;
    const long value = Text ? std::strtol(Text, &end, 10) : -1;
    if (!Text || *end != '\0' || value < 0 || value > Max)
        Fail(std::string(Option) + " needs a whole number from 0 to " + std::to_string(Max));
    return static_cast<int>(value);
}

TArguments ParseArguments(int argc, char* argv[]) {
    TArguments arguments;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (option == "--grow") {
            arguments.Grow = NonNegativeNumber("--grow", value), ++i;
        } else if (option == "--mode") {
            const std::string mode = value ? value : "";
            if (mode == "search")
                arguments.Job.Mode = TRepairJob::TMode::Search;
            else if (mode == "smooth")
                arguments.Job.Mode = TRepairJob::TMode::Smooth;
            else if (mode == "auto")
                arguments.Job.Mode = TRepairJob::TMode::Auto;
            else
                Fail("--mode takes search, smooth or auto");
            ++i;
        } else if (option == "--candidate") {
            arguments.Job.Candidate = NonNegativeNumber("--candidate", value), ++i;
        } else if (option == "--quality") {
            arguments.Quality = NonNegativeNumber("--quality", value, 100), ++i;
        } else if (option == "--threads") {
            arguments.Job.Threads = NonNegativeNumber("--threads", value, kMaxThreads), ++i;
        } else if (option == "--list") {
            arguments.List = true;
        } else if (option == "--timing") {
            arguments.Timing = true;
        } else if (option == "--partial") {
            arguments.Partial = true;
        } else if (option == "--kernel") {
            const std::string name = value ? value : "";
            const auto level = name == "portable" ? TKernelLevel::Portable
                               : name == "avx2"   ? TKernelLevel::Avx2
                               : name == "avx512" ? TKernelLevel::Avx512
                               : name == "vnni"   ? TKernelLevel::Avx512Vnni
                                                  : std::optional<TKernelLevel>{};
            if (!level)
                Fail("--kernel takes portable, avx2, avx512 or vnni");
            SetKernelLevel(*level);
            ++i;
        } else if (option == "--reference") {
            arguments.Job.Method = TAreaCorrelator::TSearchMethod::Reference;
        } else if (option.starts_with("--")) {
            Fail("unknown option " + option + " (see --help)");
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() != 3)
        Fail("expected INPUT MASK OUTPUT (see --help)");
    arguments.Input = files[0], arguments.Mask = files[1], arguments.Output = files[2];
    return arguments;
}

// Some decoders print their own complaints on the error stream; the tool says it in one line.
class TQuietErrorStream {
public:
    TQuietErrorStream() : FSaved(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (FSaved >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~TQuietErrorStream() {
        if (FSaved >= 0) {
            ::dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
        }
    }
    TQuietErrorStream(const TQuietErrorStream&) = delete;
    TQuietErrorStream& operator=(const TQuietErrorStream&) = delete;

private:
    int FSaved;
};

// A picture file's bytes and what its header tells; nothing is decoded yet.
struct TPictureFile {
    std::string Name; // "input photo.jpg", for messages
    std::vector<std::uint8_t> Data;
    TGXPictureInfo Header;
};

TPictureFile ReadPictureFile(const std::string& FileName, const char* Role) {
    TPictureFile file;
    file.Name = std::string(Role) + " " + FileName;
    TGXCodecResult result = GXReadPictureFile(FileName, file.Data);
    if (!result)
        Fail(file.Name + ": " + result.Message);
    {
        const TQuietErrorStream quiet;
        result = GXProbePicture(file.Data, file.Header);
    }
    if (!result)
        Fail(file.Name + ": " + result.Message);
    return file;
}

// The picture as 24-bit rows, with the file's metadata when asked for. With Lossless, a JPEG
// file is also loaded there (from the same bytes), so that saving can keep its coefficients; a
// JPEG it can't take (CMYK, say) leaves it unloaded. With Alpha, a picture with transparency
// comes with straight colours and its opacity there; without, composited on white. A picture
// whose data is damaged is refused: the repair would take made-up grey for the picture.
TGXPictureInfo DecodePicture(const TPictureFile& File, TGXPixelBuffer& Pixels,
                             TGXMetadata* Metadata, TGXLosslessJpeg* Lossless = nullptr,
                             TGXAlphaPlane* Alpha = nullptr) {
    TGXCodecResult result;
    TGXPictureInfo info;
    {
        const TQuietErrorStream quiet;
        result = Alpha ? GXDecodePictureWithAlpha(File.Data, Pixels, *Alpha, &info)
                       : GXDecodePicture(File.Data, Pixels, &info);
        // Metadata that can't be read is left out, as GXLoadPicture does.
        if (result && Metadata)
            GXReadMetadata(File.Data, *Metadata);
        if (result && Lossless && info.Format == gxfJPEG)
            Lossless->LoadFromMemory(File.Data);
    }
    if (!result)
        Fail(File.Name + ": " + result.Message);
    if (info.Incomplete)
        Fail(File.Name + ": the JPEG data is damaged (part of the picture is missing)");
    return info;
}

// Picture and mask must match, and the repair fit in memory, before either is decoded: a small
// file may declare a huge picture.
void CheckHeaders(const TPictureFile& Picture, const TPictureFile& Mask) {
    const TGXPictureInfo& p = Picture.Header;
    const TGXPictureInfo& m = Mask.Header;
    const auto size = [](const TGXPictureInfo& Info) {
        return std::to_string(Info.Width) + "x" + std::to_string(Info.Height);
    };
    const bool known = p.Width > 0 && p.Height > 0 && m.Width > 0 && m.Height > 0;
    if (known && (p.Width != m.Width || p.Height != m.Height))
        Fail("the mask is " + size(m) + " but the picture is " + size(p));
    if (p.Width > 0 && p.Height > 0) {
        const std::int64_t needed = std::int64_t{p.Width} * p.Height * kWorkingBytesPerPixel;
        const std::int64_t available = GXAvailableMemory();
        if (available >= 0 && needed > available)
            Fail(Picture.Name + ": " + GXMemoryShortage(needed, available));
    }
}

std::string LowerExtension(const std::string& FileName) {
    std::string suffix = std::filesystem::path(FileName).extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return suffix;
}

bool IsJpegName(const std::string& FileName) {
    const std::string suffix = LowerExtension(FileName);
    return suffix == ".jpg" || suffix == ".jpeg";
}

TDamageMask ToMask(const TGXPixels& Image, int Grow) {
    TDamageMask mask;
    if (!mask.SetSize(Image.Width(), Image.Height()))
        Fail("not enough memory for the mask");
    for (int y = 0; y < Image.Height(); ++y)
        for (int x = 0; x < Image.Width(); ++x) {
            // Grey as Qt weighs it, so that coloured masks mark what they always did.
            const TBGRPixel p = Image.Pixel(x, y);
            mask.At(x, y) = (p.R * 11 + p.G * 16 + p.B * 5) / 32 >= 128 ? 1 : 0;
        }
    if (mask.IsEmpty())
        Fail("the mask marks no damage (white pixels mark it)");
    if (!mask.Grow(Grow))
        Fail("not enough memory to widen the mask");
    return mask;
}

// The save format a file name's extension names; -1 for none.
std::int32_t SaveFormatOf(const std::string& FileName) {
    const std::string suffix = LowerExtension(FileName);
    if (IsJpegName(FileName))
        return gxsJPEG;
    if (suffix == ".png")
        return gxsPNG;
    if (suffix == ".bmp")
        return gxsBMP;
    if (suffix == ".tif" || suffix == ".tiff")
        return gxsTIFF;
    return -1;
}

// The input's metadata goes along: a repaired camera photograph keeps its camera, date and
// position (but not its embedded thumbnail, which shows the damage). A JPEG loaded into Lossless
// is saved through it: unchanged blocks keep their coefficients (should that fail for another
// reason than the file, the whole picture is compressed anew at Quality). A non-empty Alpha goes
// into the file as its opacity.
void WritePicture(const TGXPixelBuffer& Pixels, const TGXMetadata& Metadata,
                  const std::string& FileName, int Quality, const TGXLosslessJpeg& Lossless,
                  const TGXAlphaPlane& Alpha) {
    const std::int32_t format = SaveFormatOf(FileName);
    if (format < 0)
        Fail("output " + FileName + ": unknown picture type (use .png, .jpg, .bmp or .tif)");
    // Written beside the target and renamed over it: a failure leaves any old file intact.
    TGXCodecResult result = TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "");
    if (format == gxsJPEG && Lossless.IsLoaded())
        result = Lossless.SaveToFile(FileName, Pixels, &Metadata);
    if (!result && result.Status != TGXCodecStatus::CantOpen)
        result = GXSavePicture(Pixels, FileName, format, Quality, &Metadata, &Alpha);
    if (result.Status == TGXCodecStatus::CantOpen)
        Fail("output " + FileName + ": can't write the file (" + result.Message + ")");
    if (!result)
        Fail("output " + FileName + ": can't encode (" + result.Message + ")");
}

// Names every area the repair left as it was, with the reason; their count.
int ReportUnrepairedAreas(const std::vector<TRepairJob::TRegionReport>& Reports) {
    int unrepaired = 0;
    for (std::size_t i = 0; i < Reports.size(); ++i) {
        const TRepairJob::TRegionReport& r = Reports[i];
        if (r.Applied())
            continue;
        ++unrepaired;
        std::fprintf(stderr, "lumivex-repair: area %zu at %d,%d %dx%d left unchanged: %s\n", i,
                     r.Rect.Left, r.Rect.Top, r.Rect.Width(), r.Rect.Height(),
                     TRepairJob::OutcomeText(r.Outcome));
    }
    return unrepaired;
}

} // namespace

// The tool reports its own failures in one line; the libraries' chatter is not for the user.
void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int main(int argc, char* argv[]) {
    qInstallMessageHandler(QuietMessages);
    // A file-size limit makes a write fail with EFBIG, which is reported, instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    const TArguments arguments = ParseArguments(argc, argv);
    GXInitializeCodecs();

    TGXPixelBuffer picture, maskImage;
    TGXAlphaPlane alpha;
    TGXPictureInfo inputInfo;
    TGXMetadata metadata;
    // JPEG into JPEG keeps the untouched blocks' data, unless --quality asks for a new encode.
    TGXLosslessJpeg lossless;
    const bool keepJpegData = arguments.Quality < 0 && IsJpegName(arguments.Output);
    const TGXStopwatch readWatch;
    {
        TPictureFile input = ReadPictureFile(arguments.Input, "input");
        TPictureFile mask = ReadPictureFile(arguments.Mask, "mask");
        CheckHeaders(input, mask);
        inputInfo =
            DecodePicture(input, picture, &metadata, keepJpegData ? &lossless : nullptr, &alpha);
        std::vector<std::uint8_t>().swap(input.Data);
        DecodePicture(mask, maskImage, nullptr);
    }
    if (picture.GetBounds() != maskImage.GetBounds())
        Fail("the mask is " + std::to_string(maskImage.Width()) + "x" +
             std::to_string(maskImage.Height()) + " but the picture is " +
             std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()));
    const int grow = arguments.Grow >= 0                               ? arguments.Grow
                     : arguments.Job.Mode == TRepairJob::TMode::Search ? kDefaultGrow
                                                                       : 0;
    const std::vector<TDamageRegion> regions = ToMask(maskImage, grow).Regions();
    maskImage.Clear();
    // The repair works on the colours; the opacity goes along unchanged where the output keeps
    // it. Where it can't, the picture is repaired as it will show: on white.
    const std::int32_t outputFormat = SaveFormatOf(arguments.Output);
    const TGXSaveLosses losses =
        GXSaveLosses(!alpha.IsEmpty(), inputInfo.BitsPerSample, outputFormat);
    if (losses.Transparency) {
        GXFlattenOnWhiteInPlace(picture, alpha);
        alpha.Clear();
    }

    const double readSeconds = readWatch.Seconds();
    const TGXStopwatch jobWatch;
    TRepairJob job(picture, arguments.Job);
    if (!job.Run(regions))
        Fail("not enough memory for the repair");

    if (arguments.List) {
        for (std::size_t i = 0; i < job.Reports().size(); ++i) {
            const TRepairJob::TRegionReport& r = job.Reports()[i];
            std::printf("region %zu rect %d %d %d %d rim %d interior %d radius %.3f route %s fill "
                        "%s\n",
                        i, r.Rect.Left, r.Rect.Top, r.Rect.Width(), r.Rect.Height(), r.RimCount,
                        r.InteriorCount, r.Radius, RouteName(r.Route),
                        TRepairJob::FillName(r.Fill));
            for (const TRepairJob::TCandidate& c : r.Candidates)
                std::printf("%d %d %d %.9g\n", c.Position.X, c.Position.Y, c.Orientation,
                            double(c.Score));
        }
    }
    const int unrepaired = ReportUnrepairedAreas(job.Reports());
    if (unrepaired > 0 && !arguments.Partial) {
        std::fprintf(stderr,
                     "lumivex-repair: %d of %zu areas could not be repaired; %s was not written "
                     "(--partial writes the others)\n",
                     unrepaired, job.Reports().size(), arguments.Output.c_str());
        return kExitUnrepairedAreas;
    }
    const double jobSeconds = jobWatch.Seconds();
    const TGXStopwatch writeWatch;
    WritePicture(picture, metadata, arguments.Output,
                 arguments.Quality < 0 ? kJpegQuality : arguments.Quality, lossless, alpha);
    if (losses)
        std::fprintf(
            stderr, "lumivex-repair: note: output %s: %s\n", arguments.Output.c_str(),
            GXSaveLossNote(losses, GXFormatName(outputFormat), inputInfo.BitsPerSample).c_str());
    const double writeSeconds = writeWatch.Seconds();
    if (arguments.Timing) {
        std::printf("read %.6f s\njob %.6f s\nwrite %.6f s\n", readSeconds, jobSeconds,
                    writeSeconds);
        const TCandidateSearch::TStatistics& phases = job.SearchStatistics();
        std::printf("search %.6f s (prepare %.6f, coarse %.6f, climbs %.6f, %lld full "
                    "correlations)\ntransfer %.6f s\nALGO_SECONDS=%.6f\n",
                    job.SearchSeconds(), phases.PrepareSeconds, phases.CoarseSeconds,
                    phases.ClimbSeconds, static_cast<long long>(phases.Evaluations),
                    job.TransferSeconds(), job.SearchSeconds() + job.TransferSeconds());
    }
    return 0;
}

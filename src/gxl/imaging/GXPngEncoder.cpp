#include "gxl/imaging/GXPngEncoder.h"

#include "gxl/core/GXParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <zlib.h>

namespace {

// What deflate can look back at: a band is primed with this much of the data before it.
constexpr std::size_t kWindowBytes = 32768;
// IDAT chunks of at most this many bytes.
constexpr std::size_t kChunkBytes = 1 << 18;

// 3 bytes a pixel for RGB, 4 for RGBA.
int BytesPerPixel(const TGXPngOptions& Options) {
    return Options.Alpha ? 4 : 3;
}

// Row Y of Pixels as R, G, B bytes, each pixel followed by its opacity when there is one.
void RowToRgb(const TGXPixels& Pixels, const TGXAlphaPlane* Alpha, std::int32_t Y,
              std::uint8_t* Out) {
    const std::uint8_t* in = Pixels.PixelAddress(Pixels.Left(), Pixels.Top() + Y);
    if (Alpha) {
        const std::uint8_t* alpha = Alpha->Row(Y);
        for (std::int32_t x = 0; x < Pixels.Width(); ++x, in += 3, Out += 4) {
            Out[0] = in[2];
            Out[1] = in[1];
            Out[2] = in[0];
            Out[3] = alpha[x];
        }
        return;
    }
    for (std::int32_t x = 0; x < Pixels.Width(); ++x, in += 3, Out += 3) {
        Out[0] = in[2];
        Out[1] = in[1];
        Out[2] = in[0];
    }
}

int Paeth(int A, int B, int C) {
    const int p = A + B - C;
    const int pa = std::abs(p - A), pb = std::abs(p - B), pc = std::abs(p - C);
    return pa <= pb && pa <= pc ? A : pb <= pc ? B : C;
}

// The sum of the bytes taken as signed: small sums compress well (libpng's heuristic).
std::uint64_t Cost(const std::uint8_t* Bytes, std::size_t Count) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < Count; ++i)
        sum += Bytes[i] < 128 ? Bytes[i] : 256 - Bytes[i];
    return sum;
}

// Row (RGB or RGBA, Bpp bytes a pixel) filtered against Prior (the row above; zeros above the
// first) into Out: the filter type, then the filtered bytes. Scratch holds 5 × Count bytes. Bpp
// is a constant so that the loop is optimised as before there was a choice.
template <std::size_t Bpp>
void FilterRow(const std::uint8_t* Row, const std::uint8_t* Prior, std::size_t Count,
               std::uint8_t* Out, std::uint8_t* Scratch) {
    std::uint8_t* filtered[5];
    for (int f = 0; f < 5; ++f)
        filtered[f] = Scratch + f * Count;
    for (std::size_t i = 0; i < Count; ++i) {
        const int x = Row[i], b = Prior[i];
        const int a = i >= Bpp ? Row[i - Bpp] : 0;
        const int c = i >= Bpp ? Prior[i - Bpp] : 0;
        filtered[0][i] = static_cast<std::uint8_t>(x);
        filtered[1][i] = static_cast<std::uint8_t>(x - a);
        filtered[2][i] = static_cast<std::uint8_t>(x - b);
        filtered[3][i] = static_cast<std::uint8_t>(x - ((a + b) >> 1));
        filtered[4][i] = static_cast<std::uint8_t>(x - Paeth(a, b, c));
    }
    int best = 0;
    std::uint64_t bestCost = Cost(filtered[0], Count);
    for (int f = 1; f < 5; ++f)
        if (const std::uint64_t cost = Cost(filtered[f], Count); cost < bestCost)
            best = f, bestCost = cost;
    Out[0] = static_cast<std::uint8_t>(best);
    std::memcpy(Out + 1, filtered[best], Count);
}

// Rows First..Last-1, filtered, one after the other.
void FilterRows(const TGXPixels& Pixels, const TGXPngOptions& Options, std::int32_t First,
                std::int32_t Last, std::vector<std::uint8_t>& Out) {
    const auto bpp = static_cast<std::size_t>(BytesPerPixel(Options));
    const std::size_t count = std::size_t(Pixels.Width()) * bpp;
    std::vector<std::uint8_t> row(count), prior(count, 0), scratch(5 * count);
    if (First > 0)
        RowToRgb(Pixels, Options.Alpha, First - 1, prior.data());
    Out.resize(std::size_t(Last - First) * (count + 1));
    std::uint8_t* out = Out.data();
    for (std::int32_t y = First; y < Last; ++y, out += count + 1) {
        RowToRgb(Pixels, Options.Alpha, y, row.data());
        if (bpp == 4)
            FilterRow<4>(row.data(), prior.data(), count, out, scratch.data());
        else
            FilterRow<3>(row.data(), prior.data(), count, out, scratch.data());
        row.swap(prior);
    }
}

struct TBand {
    std::int32_t First = 0, Last = 0; // rows
    std::vector<std::uint8_t> Deflated;
    std::uint32_t Adler = 1;
    std::uint64_t Length = 0; // filtered bytes
    bool Failed = false;
};

// One band's filtered rows as raw deflate data, primed with the filtered data before it, ended
// with a sync flush (the last band: the final block).
void CompressBand(const TGXPixels& Pixels, const TGXPngOptions& Options, bool LastBand,
                  TBand& Band) {
    const std::size_t rowBytes = std::size_t(Pixels.Width()) * BytesPerPixel(Options) + 1;
    std::vector<std::uint8_t> filtered, before;
    FilterRows(Pixels, Options, Band.First, Band.Last, filtered);
    // The rows before it, filtered the same way, as far as the window reaches.
    const auto primingRows = static_cast<std::int32_t>((kWindowBytes + rowBytes - 1) / rowBytes);
    FilterRows(Pixels, Options, std::max(0, Band.First - primingRows), Band.First, before);

    z_stream z{};
    if (deflateInit2(&z, Options.Level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
        Band.Failed = true;
        return;
    }
    if (!before.empty()) {
        const std::size_t length = std::min(before.size(), kWindowBytes);
        deflateSetDictionary(&z, before.data() + before.size() - length, uInt(length));
    }
    Band.Deflated.resize(deflateBound(&z, uLong(filtered.size())) + 64);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = Band.Deflated.data();
    z.avail_out = uInt(Band.Deflated.size());
    const int status = deflate(&z, LastBand ? Z_FINISH : Z_SYNC_FLUSH);
    Band.Failed = LastBand ? status != Z_STREAM_END : status != Z_OK || z.avail_in != 0;
    Band.Deflated.resize(Band.Deflated.size() - z.avail_out);
    deflateEnd(&z);
    Band.Adler = std::uint32_t(adler32(1, filtered.data(), uInt(filtered.size())));
    Band.Length = filtered.size();
}

void PutUint32(std::vector<std::uint8_t>& Out, std::uint32_t Value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        Out.push_back(static_cast<std::uint8_t>(Value >> shift));
}

void AppendChunk(std::vector<std::uint8_t>& Out, const char* Type, const std::uint8_t* Data,
                 std::size_t Count) {
    PutUint32(Out, std::uint32_t(Count));
    const std::size_t start = Out.size();
    Out.insert(Out.end(), Type, Type + 4);
    if (Count > 0)
        Out.insert(Out.end(), Data, Data + Count);
    PutUint32(Out, std::uint32_t(crc32(0, Out.data() + start, uInt(Count + 4))));
}

// Whether Profile looks like an RGB ICC profile: readers refuse a file whose iCCP chunk holds
// anything else, so such a profile is better left out.
bool IsRgbProfile(const std::vector<std::uint8_t>& Profile) {
    if (Profile.size() < 132 || std::memcmp(Profile.data() + 36, "acsp", 4) != 0 ||
        std::memcmp(Profile.data() + 16, "RGB ", 4) != 0)
        return false;
    const std::uint32_t size = std::uint32_t(Profile[0]) << 24 | std::uint32_t(Profile[1]) << 16 |
                               std::uint32_t(Profile[2]) << 8 | Profile[3];
    return size == Profile.size();
}

// The two bytes that start a zlib stream of a given level (window 32 KB, check bits included).
std::uint16_t ZlibHeader(int Level) {
    const int levelBits = Level < 2 ? 0 : Level < 6 ? 1 : Level == 6 ? 2 : 3;
    const int cmf = 0x78, flg = levelBits << 6;
    return static_cast<std::uint16_t>(cmf << 8 | (flg + 31 - (cmf * 256 + flg) % 31));
}

} // namespace

TGXCodecResult GXEncodePngFile(const TGXPixels& Pixels, const TGXPngOptions& Options,
                               std::vector<std::uint8_t>& Encoded) {
    if (Pixels.Format() != fmtBGR24 || !Pixels.Data() || Pixels.Width() <= 0 ||
        Pixels.Height() <= 0)
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported, "no 24-bit picture to save");
    if (Options.Alpha &&
        (Options.Alpha->Width() != Pixels.Width() || Options.Alpha->Height() != Pixels.Height()))
        return TGXCodecResult::Fail(TGXCodecStatus::Unsupported,
                                    "the opacity does not match the picture");
    try {
        const std::int64_t rowBytes = std::int64_t{Pixels.Width()} * BytesPerPixel(Options) + 1;
        const auto rowsPerBand = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(Options.BandBytes / rowBytes, 1, Pixels.Height()));
        std::vector<TBand> bands;
        for (std::int32_t first = 0; first < Pixels.Height(); first += rowsPerBand)
            bands.push_back(TBand{first, std::min(Pixels.Height(), first + rowsPerBand), {}});
        std::atomic<int> done{0};
        GXParallelFor(GXThreadCount(Options.Threads), static_cast<int>(bands.size()),
                      [&](int Worker, int Index) {
                          CompressBand(Pixels, Options, Index + 1 == int(bands.size()),
                                       bands[std::size_t(Index)]);
                          const int count = ++done;
                          // The calling thread is worker 0: only it may tell the caller.
                          if (Worker == 0)
                              GXReport(&Options.Progress, double(count) / double(bands.size()));
                      });

        std::vector<std::uint8_t> stream;
        const std::uint16_t header = ZlibHeader(Options.Level);
        stream.push_back(std::uint8_t(header >> 8));
        stream.push_back(std::uint8_t(header));
        uLong adler = 1;
        for (TBand& band : bands) {
            if (band.Failed)
                return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory,
                                            "can't compress the PNG data");
            stream.insert(stream.end(), band.Deflated.begin(), band.Deflated.end());
            std::vector<std::uint8_t>().swap(band.Deflated);
            adler = adler32_combine(adler, band.Adler, z_off_t(band.Length));
        }
        PutUint32(stream, std::uint32_t(adler));

        std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::vector<std::uint8_t> header13;
        PutUint32(header13, std::uint32_t(Pixels.Width()));
        PutUint32(header13, std::uint32_t(Pixels.Height()));
        // 8-bit RGB or RGBA, not interlaced.
        header13.insert(header13.end(), {8, std::uint8_t(Options.Alpha ? 6 : 2), 0, 0, 0});
        AppendChunk(out, "IHDR", header13.data(), header13.size());
        if (Options.XDpi > 0 && Options.YDpi > 0) {
            std::vector<std::uint8_t> phys;
            PutUint32(phys, std::uint32_t(std::lround(Options.XDpi / 0.0254)));
            PutUint32(phys, std::uint32_t(std::lround(Options.YDpi / 0.0254)));
            phys.push_back(1); // per metre
            AppendChunk(out, "pHYs", phys.data(), phys.size());
        }
        if (IsRgbProfile(Options.IccProfile)) {
            const char name[] = "ICC profile";
            std::vector<std::uint8_t> iccp(name, name + sizeof name); // with its zero
            iccp.push_back(0);                                        // deflate
            uLongf size = compressBound(uLong(Options.IccProfile.size()));
            const std::size_t start = iccp.size();
            iccp.resize(start + size);
            if (compress2(iccp.data() + start, &size, Options.IccProfile.data(),
                          uLong(Options.IccProfile.size()), Z_DEFAULT_COMPRESSION) == Z_OK) {
                iccp.resize(start + size);
                AppendChunk(out, "iCCP", iccp.data(), iccp.size());
            }
        }
        for (std::size_t at = 0; at < stream.size(); at += kChunkBytes)
            AppendChunk(out, "IDAT", stream.data() + at, std::min(kChunkBytes, stream.size() - at));
        AppendChunk(out, "IEND", nullptr, 0);
        Encoded = std::move(out);
        return {};
    } catch (const std::bad_alloc&) {
        return TGXCodecResult::Fail(TGXCodecStatus::OutOfMemory, "not enough memory");
    }
}

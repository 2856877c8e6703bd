// Arbitrary bytes as the program's answer to a host plug-in: the reader must refuse or read in
// bounds, and leave the host's pixels as they were whenever it refuses. A picture the host
// writes is read back to the same pixels.
#include "FuzzFile.h"
#include "hosts/gimp/GXHostExchange.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::int32_t Int32At(const std::uint8_t* Data, std::size_t Size, std::size_t At) {
    if (Size < At + 4)
        return 1;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(Data[At + std::size_t(i)]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

// The answer read for a host expecting Width x Height.
void ReadAs(gint Width, gint Height) {
    std::vector<guint8> rgb(std::size_t(Width) * std::size_t(Height) * 3, 0x5a);
    const std::vector<guint8> before = rgb;
    GError* error = nullptr;
    const gboolean read =
        GXHostReadExchange(FuzzFileName().c_str(), rgb.data(), Width, Height, &error);
    if (read == (error != nullptr))
        std::abort(); // an error exactly when refused
    if (!read && rgb != before)
        std::abort(); // a refused answer changed the host's pixels
    if (error)
        g_error_free(error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeFuzzFile("lumivex-host-exchange-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (!PutInFuzzFile(Data, Size))
        return 0;
    // The size the file declares (so that its pixels are read), kept small, and one wider.
    const gint width = std::clamp(Int32At(Data, Size, 20), 1, 256);
    const gint height = std::clamp(Int32At(Data, Size, 24), 1, 256);
    ReadAs(width, height);
    ReadAs(width + 1, height);

    // A small picture from the bytes, written as the host writes it and read back.
    const gint w = 1 + (Size > 0 ? Data[0] % 13 : 0), h = 1 + (Size > 1 ? Data[1] % 7 : 0);
    std::vector<guint8> picture(std::size_t(w) * std::size_t(h) * 3);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = Size > 0 ? Data[i % Size] : guint8(i);
    ::unlink(FuzzFileName().c_str()); // the writer makes a new file
    GError* error = nullptr;
    if (!GXHostWriteExchange(FuzzFileName().c_str(), picture.data(), w, h, &error))
        std::abort();
    std::vector<guint8> back(picture.size(), 0);
    if (!GXHostReadExchange(FuzzFileName().c_str(), back.data(), w, h, &error) || back != picture)
        std::abort();
    return 0;
}

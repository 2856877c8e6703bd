// Arbitrary bytes as an exchange file and as a project file: the checks before reading must
// refuse or stay in bounds, and an unmasked project header must mask back to the same bytes.
#include "FuzzFile.h"
#include "editor/core/GXExchangeFile.h"
#include "editor/core/GXProjectFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakeFuzzFile("lumivex-exchange-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (!PutInFuzzFile(Data, Size))
        std::abort();
    const bool isExchange = GXIsExchangeFile(FuzzFileName());
    TGXPixelBuffer pixels;
    const TGXExchangeResult read = ReadExchange(FuzzFileName(), pixels);
    // The quick look and the full read judge the header alike.
    if (isExchange != static_cast<bool>(read) && read.Status != TGXExchangeStatus::OutOfMemory)
        std::abort();
    if (read && WriteExchange(FuzzFileName(), pixels)) {
        TGXPixelBuffer again;
        if (!ReadExchange(FuzzFileName(), again) || again.Width() != pixels.Width() ||
            again.Height() != pixels.Height())
            std::abort();
        for (std::int32_t y = 0; y < pixels.Height(); ++y) {
            if (std::memcmp(pixels.PixelAddress(0, y), again.PixelAddress(0, y),
                            std::size_t(pixels.Width()) * 3) != 0)
                std::abort();
        }
    }

    std::vector<std::uint8_t> bytes(Data, Data + Size);
    if (GXUnmaskProjectHeader(bytes)) {
        if (!GXMaskProjectHeader(bytes) || std::memcmp(bytes.data(), Data, Size) != 0)
            std::abort();
    } else if (Size > 0 && std::memcmp(bytes.data(), Data, Size) != 0) {
        std::abort();
    }
    return 0;
}

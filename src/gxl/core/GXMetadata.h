#pragma once

#include "gxl/core/GXProperties.h"

#include <cstdint>
#include <string>
#include <vector>

// Tag numbers of metadata items that the program reads or treats specially.
namespace GXTag {
constexpr std::int32_t Make = 271;
constexpr std::int32_t Model = 272;
constexpr std::int32_t Orientation = 274;
constexpr std::int32_t XResolution = 282;
constexpr std::int32_t YResolution = 283;
constexpr std::int32_t ResolutionUnit = 296;
constexpr std::int32_t DateTime = 306;
// The embedded thumbnail's items; 0x501A (colour transfer function) lies between but is not one.
constexpr std::int32_t ThumbnailFirst = 0x5012;
constexpr std::int32_t ThumbnailData = 0x501B;
constexpr std::int32_t ThumbnailLast = 0x503B;
constexpr std::int32_t ColorTransferFunction = 0x501A;
} // namespace GXTag

// Value type codes of metadata items, as in TIFF and EXIF.
namespace GXTagType {
constexpr std::int32_t Byte = 1;
constexpr std::int32_t Ascii = 2;
constexpr std::int32_t Short = 3;
constexpr std::int32_t Long = 4;
constexpr std::int32_t Rational = 5;
constexpr std::int32_t SByte = 6;
constexpr std::int32_t Undefined = 7;
constexpr std::int32_t SShort = 8;
constexpr std::int32_t SLong = 9;
constexpr std::int32_t SRational = 10;
constexpr std::int32_t Float = 11;
constexpr std::int32_t Double = 12;
} // namespace GXTagType

// The metadata of a picture file. Items are TIFF/EXIF tags: Id the tag number (GPS tags keep
// their own numbers 0-31, the embedded thumbnail's are moved to 0x5012-0x503B), DataType the
// type code above, Data the value bytes in little-endian order, text with its terminating zero.
// The type codes are not the settings tree's: read items with GetText or their bytes, not
// GetVariant. XMP, IPTC and the colour profile travel as opaque blocks beside the items.
class TGXMetadata : public TGXCustomProperties {
public:
    static bool IsThumbnailTag(std::int32_t Id) {
        return Id >= GXTag::ThumbnailFirst && Id <= GXTag::ThumbnailLast &&
               Id != GXTag::ColorTransferFunction;
    }

    // The text of an item up to its first zero byte, never past its length; empty when missing.
    std::string GetText(std::int32_t Id) const;
    void RemoveThumbnailItems();
    // After the pixels themselves were turned or mirrored: the orientation (EXIF item and XMP
    // property, where present) says "as stored", so that viewers do not turn them again.
    void ResetOrientation();
    // How the stored pixels are to be turned for showing (EXIF and TIFF orientation 1 to 8, the
    // EXIF item before the XMP property); 1, "as stored", when neither says a valid value.
    std::int32_t StoredOrientation() const;
    // Nothing that a file would carry beyond its resolution.
    bool IsEmpty() const { return Count() == 0 && FXmp.empty() && FIptc.empty() && FIcc.empty(); }

    // Dots per inch, rounded to whole numbers; 0 until set.
    std::int32_t XResolution() const { return FXResolution; }
    std::int32_t YResolution() const { return FYResolution; }
    void SetResolution(std::int32_t X, std::int32_t Y) { FXResolution = X, FYResolution = Y; }

    // The XMP packet as the file stores it.
    const std::string& Xmp() const { return FXmp; }
    void SetXmp(std::string Packet) { FXmp = std::move(Packet); }
    // IPTC-IIM records.
    const std::vector<std::uint8_t>& Iptc() const { return FIptc; }
    void SetIptc(std::vector<std::uint8_t> Block) { FIptc = std::move(Block); }
    // The ICC colour profile.
    const std::vector<std::uint8_t>& IccProfile() const { return FIcc; }
    void SetIccProfile(std::vector<std::uint8_t> Profile) { FIcc = std::move(Profile); }

    // Everything back to a fresh object.
    void Reset();
    // Copies the items, and the rest too when Source is metadata.
    void Assign(const TGXCustomProperties& Source) override;

private:
    std::int32_t FXResolution = 0;
    std::int32_t FYResolution = 0;
    std::string FXmp;
    std::vector<std::uint8_t> FIptc;
    std::vector<std::uint8_t> FIcc;
};

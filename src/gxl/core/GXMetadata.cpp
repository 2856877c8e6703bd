/*
 * Adds metadata operations on top of the base property list: reading an item as text, dropping the
 * embedded thumbnail's items, and reading or resetting the picture orientation. Orientation is
 * kept in two places, the EXIF item and the XMP packet, so both the reader and the reset look at
 * each. Reset and Assign extend the base class's clearing and copying to the resolution and the
 * opaque XMP, IPTC and ICC blocks.
 */
#include "gxl/core/GXMetadata.h"

#include <algorithm>
#include <regex>

std::string TGXMetadata::GetText(std::int32_t Id) const {
    const TGXPropertyItem* item = Items(IndexOf(Id));
    if (!item)
        return {};
    // With no zero byte the whole value is returned; with one, the terminator and anything after
    // it are left out.
    const auto end = std::find(item->Data.begin(), item->Data.end(), std::uint8_t{0});
    return std::string(item->Data.begin(), end);
}

void TGXMetadata::RemoveThumbnailItems() {
    // Every item in the thumbnail range goes except 0x501A, which IsThumbnailTag excludes.
    std::erase_if(FItems, [](const TGXPropertyItem& Item) { return IsThumbnailTag(Item.Id); });
}

void TGXMetadata::ResetOrientation() {
    // The EXIF item is only rewritten where it exists; none is added.
    if (IndexOf(GXTag::Orientation) >= 0) {
        const std::uint8_t topLeft[2] = {1, 0}; // SHORT 1, little-endian
        SetValue(GXTag::Orientation, GXTagType::Short, topLeft, sizeof topLeft);
    }
    // Skips both regex replacements when the packet does not mention the property at all.
    if (FXmp.find("tiff:Orientation") == std::string::npos)
        return;
    // The packet's two spellings: an attribute and an element.
    static const std::regex attribute(R"((tiff:Orientation\s*=\s*["'])\s*\d+\s*(["']))");
    static const std::regex element(R"((<tiff:Orientation>)\s*\d+\s*(</tiff:Orientation>))");
    // "$01" is group 1 and the "1" after it is literal text, so tiff:Orientation="6" becomes
    // tiff:Orientation="1"; a plain "$11" would name a group 11 instead.
    FXmp = std::regex_replace(FXmp, attribute, "$011$2");
    FXmp = std::regex_replace(FXmp, element, "$011$2");
}

std::int32_t TGXMetadata::StoredOrientation() const {
    if (const TGXPropertyItem* item = Items(IndexOf(GXTag::Orientation))) {
        // SHORT, little-endian; a writer that chose LONG gives the same first bytes.
        if ((item->DataType == GXTagType::Short || item->DataType == GXTagType::Long) &&
            item->Data.size() >= 2) {
            // Bytes {6, 0} give 6; values outside 1 to 8 fall back to 1, as does any invalid XMP
            // value below.
            const int value = item->Data[0] | item->Data[1] << 8;
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    // Matches both spellings that ResetOrientation rewrites, the attribute and the element.
    static const std::regex property(
        R"(tiff:Orientation\s*(?:=\s*["']|>)\s*(\d+)\s*(?:["']|</tiff:Orientation>))");
    std::smatch match;
    if (std::regex_search(FXmp, match, property)) {
        // At most three digits reach stoi, so a long run of digits cannot overflow it; "0009"
        // reads as 0 and gives 1.
        const int value = std::stoi(match[1].str().substr(0, 3));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

void TGXMetadata::Reset() {
    Clear();
    FXResolution = FYResolution = 0;
    FXmp.clear();
    FIptc.clear();
    FIcc.clear();
}

void TGXMetadata::Assign(const TGXCustomProperties& Source) {
    // The base class copies the items. This class's own fields are copied only when Source is
    // metadata and not this object. Otherwise the resolution and the three blocks are kept as they
    // were.
    TGXCustomProperties::Assign(Source);
    if (const auto* metadata = dynamic_cast<const TGXMetadata*>(&Source);
        metadata && metadata != this) {
        FXResolution = metadata->FXResolution;
        FYResolution = metadata->FYResolution;
        FXmp = metadata->FXmp;
        FIptc = metadata->FIptc;
        FIcc = metadata->FIcc;
    }
}

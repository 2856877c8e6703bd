/*
 * Adds three things to TGXCustomProperties: reading text items, dropping thumbnail items, and the
 * resolution, XMP, IPTC and ICC data. Reset clears that extra data and Assign copies it.
 */
#include "gxl/GXMetadata.h"

#include <algorithm>

std::string TGXMetadata::GetText(std::int32_t Id) const {
    const TGXPropertyItem* item = Items(IndexOf(Id));
    if (!item)
        return {};
    // Text ends at the first zero byte or, if there is none, at the end of the data.
    const auto end = std::find(item->Data.begin(), item->Data.end(), std::uint8_t{0});
    return std::string(item->Data.begin(), end);
}

void TGXMetadata::RemoveThumbnailItems() {
    std::erase_if(FItems, [](const TGXPropertyItem& Item) { return IsThumbnailTag(Item.Id); });
}

void TGXMetadata::Reset() {
    Clear();
    FXResolution = FYResolution = 0;
    FXmp.clear();
    FIptc.clear();
    FIcc.clear();
}

void TGXMetadata::Assign(const TGXCustomProperties& Source) {
    TGXCustomProperties::Assign(Source);
    // Only another TGXMetadata carries the extra fields. A plain property set copies just the
    // items, and self-assignment skips the extra copy.
    if (const auto* metadata = dynamic_cast<const TGXMetadata*>(&Source);
        metadata && metadata != this) {
        FXResolution = metadata->FXResolution;
        FYResolution = metadata->FYResolution;
        FXmp = metadata->FXmp;
        FIptc = metadata->FIptc;
        FIcc = metadata->FIcc;
    }
}

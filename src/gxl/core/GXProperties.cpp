/*
 * A list of items keyed by a 32-bit id, each holding a type code and either raw bytes or, in
 * TGXProperties, a shared object reference. Every setter goes through ItemFor, which reuses the
 * last item with the id or appends one. GetVariant then decodes an item by its type code. IndexOf
 * searches from the end, so any duplicate ids resolve to the latest item.
 */
#include "gxl/core/GXProperties.h"

#include <cstring>

const TGXPropertyItem* TGXCustomProperties::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        return nullptr;
    return &FItems[static_cast<std::size_t>(Index)];
}

int TGXCustomProperties::IndexOf(std::int32_t Id) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (FItems[static_cast<std::size_t>(i)].Id == Id)
            return i;
    return -1;
}

TGXPropertyItem& TGXCustomProperties::ItemFor(std::int32_t Id) {
    const int index = IndexOf(Id);
    if (index >= 0) {
        TGXPropertyItem& item = FItems[static_cast<std::size_t>(index)];
        // A reused item drops any object it referred to, so that object is released when a value
        // of another type is stored.
        item.Reference.reset();
        return item;
    }
    // push_back may move the vector, so references returned by earlier ItemFor calls must not be
    // kept.
    FItems.push_back(TGXPropertyItem{Id, 0, {}, {}});
    return FItems.back();
}

void TGXCustomProperties::SetValue(std::int32_t Id, std::int32_t DataType, const void* Data,
                                   std::size_t Length) {
    TGXPropertyItem& item = ItemFor(Id);
    item.DataType = DataType;
    const auto* bytes = static_cast<const std::uint8_t*>(Data);
    // A null Data stores an empty value, whatever Length says.
    item.Data.assign(bytes, bytes + (Data ? Length : 0));
}

void TGXCustomProperties::SetInteger(std::int32_t Id, std::int32_t Value) {
    SetValue(Id, GXPropertyType::Int32, &Value, sizeof Value);
}

void TGXCustomProperties::SetDouble(std::int32_t Id, double Value) {
    SetValue(Id, GXPropertyType::Double, &Value, sizeof Value);
}

void TGXCustomProperties::SetString(std::int32_t Id, std::string_view Value) {
    SetValue(Id, GXPropertyType::String, Value.data(), Value.size());
}

TGXVariant TGXCustomProperties::GetVariant(int Index) const {
    const TGXPropertyItem* item = Items(Index);
    if (!item)
        return {};
    switch (item->DataType) {
    case GXPropertyType::Int32:
        // A value whose byte count does not match the type decodes as empty instead of reading
        // past the bytes.
        if (item->Data.size() == sizeof(std::int32_t)) {
            std::int32_t value;
            std::memcpy(&value, item->Data.data(), sizeof value);
            return value;
        }
        return {};
    case GXPropertyType::Double:
        if (item->Data.size() == sizeof(double)) {
            double value;
            std::memcpy(&value, item->Data.data(), sizeof value);
            return value;
        }
        return {};
    case GXPropertyType::String:
        return std::string(item->Data.begin(), item->Data.end());
    default:
        return {};
    }
}

void TGXCustomProperties::Delete(std::int32_t Id) {
    const int index = IndexOf(Id);
    // Removes only the item IndexOf finds, the last one with the id.
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
}

void TGXCustomProperties::Assign(const TGXCustomProperties& Source) {
    if (&Source != this)
        FItems = Source.FItems;
}

void TGXProperties::SetReference(std::int32_t Id, std::shared_ptr<void> Object) {
    TGXPropertyItem& item = ItemFor(Id);
    item.DataType = GXPropertyType::Reference;
    item.Data.clear();
    item.Reference = std::move(Object);
}

std::shared_ptr<void> TGXProperties::GetReference(std::int32_t Id) const {
    const int index = IndexOf(Id);
    if (index < 0 || FItems[static_cast<std::size_t>(index)].DataType != GXPropertyType::Reference)
        return nullptr;
    return FItems[static_cast<std::size_t>(index)].Reference;
}

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Type codes of property items beyond the settings tree's.
namespace GXPropertyType {
constexpr std::int32_t Int32 = 5;
constexpr std::int32_t Double = 10;
constexpr std::int32_t String = 11;
constexpr std::int32_t Reference = 16;
} // namespace GXPropertyType

// One keyed, typed value. A reference item shares ownership of an object instead of bytes.
struct TGXPropertyItem {
    std::int32_t Id = 0;
    std::int32_t DataType = 0;
    std::vector<std::uint8_t> Data;
    std::shared_ptr<void> Reference;

    std::int32_t Length() const { return static_cast<std::int32_t>(Data.size()); }
};

// Empty when the item is missing or of a type without a value.
using TGXVariant = std::variant<std::monostate, std::int32_t, double, std::string>;

// A small keyed store of typed byte values: script parameters and picture metadata.
class TGXCustomProperties {
public:
    virtual ~TGXCustomProperties() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TGXPropertyItem* Items(int Index) const;
    // Searches from the last item towards the first; -1 when no item has Id.
    int IndexOf(std::int32_t Id) const;

    void SetValue(std::int32_t Id, std::int32_t DataType, const void* Data, std::size_t Length);
    void SetInteger(std::int32_t Id, std::int32_t Value);
    void SetDouble(std::int32_t Id, double Value);
    // 8-bit text without a terminator.
    void SetString(std::int32_t Id, std::string_view Value);

    TGXVariant GetVariant(int Index) const;
    void Delete(std::int32_t Id);
    void Clear() { FItems.clear(); }
    virtual void Assign(const TGXCustomProperties& Source);

protected:
    TGXPropertyItem& ItemFor(std::int32_t Id);

    std::vector<TGXPropertyItem> FItems;
};

// Adds items that hold shared references to objects (type 16); copies share the object.
class TGXProperties : public TGXCustomProperties {
public:
    void SetReference(std::int32_t Id, std::shared_ptr<void> Object);
    std::shared_ptr<void> GetReference(std::int32_t Id) const;
};

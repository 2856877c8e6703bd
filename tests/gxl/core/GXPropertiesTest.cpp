/*
 * Checks TGXProperties, a list of values keyed by id and read back by position: setters add or
 * overwrite entries, GetVariant gives the typed value, and references are shared between copies.
 */
#include "gxl/core/GXProperties.h"

#include <gtest/gtest.h>

namespace {

TEST(GXProperties, TypedValuesReadBackByPosition) {
    TGXProperties list;
    list.SetInteger(10, -5);
    list.SetDouble(11, 2.5);
    list.SetString(12, "Inpainting");
    const std::uint8_t raw[3] = {1, 2, 3};
    list.SetValue(13, 7, raw, 3);

    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(std::get<std::int32_t>(list.GetVariant(0)), -5);
    EXPECT_EQ(std::get<double>(list.GetVariant(1)), 2.5);
    EXPECT_EQ(std::get<std::string>(list.GetVariant(2)), "Inpainting");
    // A raw value set with SetValue has no variant form, and positions outside 0..Count − 1 give
    // an empty variant too; Items also takes a position, so 9 is past the end.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(list.GetVariant(3)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(list.GetVariant(4)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(list.GetVariant(-1)));
    EXPECT_EQ(list.Items(3)->Length(), 3);
    EXPECT_EQ(list.Items(9), nullptr);
}

TEST(GXProperties, SettingAnExistingIdOverwritesInPlace) {
    TGXProperties list;
    list.SetInteger(1, 1);
    list.SetInteger(2, 2);
    // Writing id 1 again replaces its value and its type but keeps it at position 0.
    list.SetString(1, "now text");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(1), 0);
    EXPECT_EQ(std::get<std::string>(list.GetVariant(0)), "now text");
    list.Delete(1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOf(1), -1);
    list.Delete(42); // absent: nothing happens
    EXPECT_EQ(list.Count(), 1);
}

TEST(GXProperties, ReferencesAreSharedByCopiesAndReleasedWithTheLastOne) {
    auto object = std::make_shared<int>(7);
    std::weak_ptr<int> watch = object;
    {
        TGXProperties list;
        list.SetReference(1, object);
        object.reset();
        TGXProperties copy;
        // Assign gives the copy its own hold on the object, so clearing the original does not
        // release it.
        copy.Assign(list);
        list.Clear();
        EXPECT_FALSE(watch.expired()) << "the copy still holds the object";
        EXPECT_EQ(*std::static_pointer_cast<int>(copy.GetReference(1)), 7);
        copy.SetInteger(1, 3); // overwriting releases the reference
        EXPECT_TRUE(watch.expired());
    }
}

} // namespace

// Scene names between the amplifier's 16 code-page bytes and the panel's
// UTF-16 slots.
#include "profiles/scene_name_codec.h"

#include <gtest/gtest.h>

namespace kx::profiles {
namespace {

DeviceSceneName Bytes(std::initializer_list<uint8_t> b)
{
    DeviceSceneName d{};
    std::copy(b.begin(), b.end(), d.begin());
    return d;
}

TEST(SceneNameCodec, NamesConvertBothWays)
{
    const struct {
        const char *what;
        std::u16string name;
        const char *codePage;
        DeviceSceneName device;
    } cases[] = {
        {"ASCII", u"Bass", "GBK", Bytes({'B', 'a', 's', 's'})},
        {"Chinese in GBK", u"低音", "GBK", Bytes({0xB5, 0xCD, 0xD2, 0xF4})},
        {"seven characters", u"ABCDEFG", "GBK", Bytes({'A', 'B', 'C', 'D', 'E', 'F', 'G'})},
        {"seven Chinese characters fill 14 bytes", u"一二三四五六七", "GBK",
         Bytes({0xD2, 0xBB, 0xB6, 0xFE, 0xC8, 0xFD, 0xCB, 0xC4, 0xCE, 0xE5, 0xC1, 0xF9, 0xC6, 0xDF})},
        {"Cyrillic in CP1251", u"Бас", "CP1251", Bytes({0xC1, 0xE0, 0xF1})},
        {"empty", u"", "GBK", DeviceSceneName{}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SceneNameSlot slot = SceneNameSlotFromUtf16(c.name);
        EXPECT_EQ(DeviceNameFromSlot(slot, c.codePage), c.device);
        EXPECT_EQ(SlotFromDeviceName(c.device, c.codePage), slot);
    }
}

TEST(SceneNameCodec, NamesThatDoNotFitAreShortened)
{
    // 16 bytes without a terminator: the first 7 characters.
    const DeviceSceneName full = Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'});
    EXPECT_EQ(Utf16FromSceneNameSlot(SlotFromDeviceName(full, "GBK")), u"abcdefg");
    // A byte sequence GBK does not know ends the name there.
    EXPECT_EQ(Utf16FromSceneNameSlot(SlotFromDeviceName(Bytes({'O', 'K', 0xFF, 'x'}), "GBK")), u"OK");
    // UTF-8 as the code page: seven 3-byte characters are cut to whole ones within 16 bytes.
    const DeviceSceneName utf8 = DeviceNameFromSlot(SceneNameSlotFromUtf16(u"一二三四五六七"), "UTF-8");
    EXPECT_EQ(Utf16FromSceneNameSlot(SlotFromDeviceName(utf8, "UTF-8")), u"一二三四五");
    EXPECT_EQ(utf8[15], 0) << "no part of the sixth character";
    // A character the code page lacks goes out as "?".
    EXPECT_EQ(DeviceNameFromSlot(SceneNameSlotFromUtf16(u"a€b"), "CP1251"), Bytes({'a', 0x88, 'b'}));
    EXPECT_EQ(DeviceNameFromSlot(SceneNameSlotFromUtf16(u"a☃b"), "CP1251"), Bytes({'a', '?', 'b'}));
    // An unknown code page falls back to GBK.
    EXPECT_EQ(DeviceNameFromSlot(SceneNameSlotFromUtf16(u"低"), "NO-SUCH-PAGE"), Bytes({0xB5, 0xCD}));
}

} // namespace
} // namespace kx::profiles

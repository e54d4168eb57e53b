// The hidapi handle on a machine without the amplifier: Open must say
// "not found" (not "no permission"), and a handle that never opened must
// fail every call cleanly.
#include "link/device_link.h"
#include "platform/hid/hidapi_device.h"

#include <hidapi/hidapi.h>

#include <gtest/gtest.h>

namespace kx {
namespace {

bool AmplifierPresent()
{
    hid_device_info *list = hid_enumerate(kAmplifierVendorId, kAmplifierProductId);
    hid_free_enumeration(list);
    return list != nullptr;
}

TEST(HidapiDevice, AbsentAmplifierIsNotFoundAndTheLinkStaysClosed)
{
    if (AmplifierPresent())
        GTEST_SKIP() << "an amplifier is plugged in";
    HidapiDevice device;
    EXPECT_FALSE(device.Open(kAmplifierVendorId, kAmplifierProductId));
    EXPECT_EQ(device.OpenError(), HidOpenError::NotFound);
    EXPECT_FALSE(device.ErrorText().empty());
    EXPECT_TRUE(FindInaccessibleNode(kAmplifierVendorId, kAmplifierProductId).empty());

    std::wstring text;
    uint8_t buffer[64] = {};
    EXPECT_FALSE(device.ReadString(HidString::Manufacturer, text));
    EXPECT_EQ(device.Write(buffer, sizeof buffer), -1);
    EXPECT_EQ(device.ReadTimeout(buffer, sizeof buffer, 1), -1);
    device.Close();

    LinkOptions options;
    options.deviceFactory = HidapiDevice::Factory();
    DeviceLink link(std::move(options));
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.LastOpenError(), HidOpenError::NotFound);
}

} // namespace
} // namespace kx

/*
 * Exercises the device-change path from end to end: PostDeviceChange posts WM_DEVICECHANGE
 * messages carrying a DeviceInterfaceRecord to a window registered on the message bus, and
 * RouteDeviceChange turns each into a PlugAction. Inbox is the registered sink that collects what
 * arrives. Each test registers a window first and unregisters it before reading, so no later post
 * reaches the vector. DeviceWatcher is checked for parsing kernel HID ids and for starting without
 * posting anything.
 */
#include "app/routing/main_router.h"
#include "platform/core/device_change.h"
#include "platform/watcher/device_watcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

class Inbox : public MessageSink {
public:
    // The message is taken by value, so ownership of its record moves into the vector.
    void Deliver(PostedMessage m) override { messages.push_back(std::move(m)); }
    std::vector<PostedMessage> messages;
};

TEST(DeviceChange, PostedNoticesMatchOnlyOurAmplifier)
{
    Inbox inbox;
    const WindowHandle window = RegisterWindow(&inbox);
    ASSERT_TRUE(PostDeviceChange(window, true, 0x0483, 0x5750, "/dev/hidraw3"));
    ASSERT_TRUE(PostDeviceChange(window, false, 0x0483, 0x5750, "/dev/hidraw3"));
    ASSERT_TRUE(PostDeviceChange(window, true, 0x0483, 0x3748, "/dev/hidraw4"));  // another product
    UnregisterWindow(window);

    std::vector<PlugAction> actions;
    for (const auto &m : inbox.messages) {
        ASSERT_EQ(m.id, WM_DEVICECHANGE);
        const auto *rec = dynamic_cast<const DeviceInterfaceRecord *>(m.record.get());
        ASSERT_NE(rec, nullptr);
        // RouteDeviceChange decides from wParam together with the record's type and path; the
        // third notice, for another product id, must give None.
        actions.push_back(RouteDeviceChange(static_cast<uint32_t>(m.wParam), rec->deviceType, rec->path));
    }
    EXPECT_EQ(actions, (std::vector<PlugAction>{PlugAction::Arrived, PlugAction::Removed, PlugAction::None}));
}

TEST(DeviceWatcher, ParsesTheKernelHidId)
{
    uint16_t vendor = 0, product = 0;
    // The id reads bus:vendor:product as eight-digit hex fields, and vendor and product come out
    // as 16-bit values.
    ASSERT_TRUE(DeviceWatcher::ParseHidId("0003:00000483:00005750", vendor, product));
    EXPECT_EQ(vendor, 0x0483);
    EXPECT_EQ(product, 0x5750);
    // A vendor field above 0xFFFF does not fit 16 bits and is rejected rather than truncated.
    EXPECT_FALSE(DeviceWatcher::ParseHidId("0003:00010483:00005750", vendor, product));
    EXPECT_FALSE(DeviceWatcher::ParseHidId("garbage", vendor, product));
}

TEST(DeviceWatcher, StartsOrReportsWithoutCrashing)
{
    Inbox inbox;
    const WindowHandle window = RegisterWindow(&inbox);
    {
        DeviceWatcher watcher(window);
        (void)watcher.Start();  // a sandbox may refuse netlink; both outcomes are fine
    }
    UnregisterWindow(window);
    // Starting and destroying the watcher must post nothing to the window.
    EXPECT_TRUE(inbox.messages.empty());
}

} // namespace
} // namespace kx

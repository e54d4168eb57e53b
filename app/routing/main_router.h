#pragma once
// The main window's routing tables: every notification of the main layout,
// every pop-up menu click, device plug notices and the main-volume poll are
// turned into one MainActions call. No widgets here, so every row of the
// tables is tested directly.
#include "app/routing/main_actions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kx {

struct Notification {
    std::string type;      // "click", "selectchanged", ...
    std::string name;      // the sender's name
    std::string userdata;  // the sender's user data (index of indexed controls)
    bool selected = false; // option state after a "selectchanged"
    int value = 0;         // slider value, combo selection
    std::optional<CurveEdit> curve;  // the curve's notifications: what was dragged
};

class MainRouter {
public:
    explicit MainRouter(MainActions &actions) : actions_(actions) {}

    void Notify(const Notification &n);
    void MenuClick(const std::string &itemName);

    // The output whose speaker role is being chosen in the output menu.
    int speakerRoleChannel() const { return speakerRoleChannel_; }

    // Left/right arrow walk over the edit ring; "" when `from` is not in it.
    std::string NextInRing(const std::string &from, bool right) const;
    // Enter in the EQ table: frequency -> Q -> gain -> next band's frequency.
    std::string NextOnEnter(const std::string &from) const;

private:
    void OnClick(const Notification &n, int index);
    void OnSelectChanged(const Notification &n, int index);
    void OnValueChanged(const Notification &n, int index);
    void OnStep(const Notification &n, int index, bool up);
    void OnCommit(const Notification &n, int index, bool isReturn);
    void OnSetFocus(const Notification &n, int index);
    void OnItemSelect(const Notification &n);

    MainActions &actions_;
    int speakerRoleChannel_ = 0;
};

// Decimal user data as the router reads it: leading integer, 0 when none.
int UserDataIndex(const std::string &userdata);

// Device plug notices (the kinds of platform/core/device_change.h).
enum class PlugAction { None, Arrived, Removed };

// True when an interface path names our amplifier: it carries "HID" and the
// vendor and product ids as four lower-case hex digits.
bool IsAmplifierInterfacePath(const std::string &path);

// Logs the notice and says what the window must do with it.
PlugAction RouteDeviceChange(uint32_t wParam, uint32_t deviceType, const std::string &interfacePath);

// The main-volume poll after a source switch: ten reads, one per tick.
class MainVolumePoll {
public:
    static constexpr int kTimerId = 4114;
    static constexpr int kPeriodMs = 1000;
    static constexpr int kRequests = 10;

    void Restart() { counter_ = kRequests; }
    // True when this tick must send a main-volume read; false means the
    // timer is to be stopped.
    bool Tick();
    int counter() const { return counter_; }

private:
    int counter_ = 0;
};

} // namespace kx

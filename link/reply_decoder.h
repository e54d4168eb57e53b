#pragma once
// Turns the reply frames of the amplifier into posted window messages.
//
// Runs on whichever thread read the frame. It touches nothing of the GUI:
// device facts go to DeviceState (atomics), everything else is posted to
// the main, scene or memory window as a scalar or an owned record.
//
// A decoder reads only the bytes the frame carried: a reply whose fixed
// fields are missing posts nothing, and a list stops at the last complete
// entry the frame holds.
#include <cstddef>
#include <cstdint>

#include "link/device_state.h"
#include "link/frame_parser.h"
#include "link/link_windows.h"
#include "platform/core/message_bus.h"

namespace kx {

class ReplyDecoder : public FrameSink {
public:
    // Both usually belong to the DeviceLink whose parser feeds this decoder.
    ReplyDecoder(DeviceState &state, LinkWindows &windows) : state_(state), windows_(windows) {}

    // The windows may change while a reader thread decodes.
    void SetMainWindow(WindowHandle w) { windows_.main.store(w); }
    void SetSceneWindow(WindowHandle w) { windows_.scene.store(w); }
    void SetMemoryWindow(WindowHandle w) { windows_.memory.store(w); }

    // `len` is the frame's LEN: the payload holds LEN - 1 bytes.
    void OnDspFrame(uint8_t len, const uint8_t *payload) override { dsp_ack_process(len, payload); }
    void OnFlashFrame(uint8_t len, const uint8_t *payload) override { flash_ack_process(len, payload); }
    void OnMcuFrame(uint8_t len, const uint8_t *payload) override { mcu_ack_process(len, payload); }

    void dsp_ack_process(uint8_t len, const uint8_t *payload);
    void flash_ack_process(uint8_t len, const uint8_t *payload);
    void mcu_ack_process(uint8_t len, const uint8_t *payload);

    DeviceState &state() { return state_; }

private:
    DeviceState &state_;
    LinkWindows &windows_;
};

} // namespace kx

#pragma once
// The simulated amplifier with the whole command catalogue behind it.
//
// Every write is stored and acknowledged (OP_ACK, ACK_READY, echoing the
// first data byte); every query is answered with an OP_UPDATE frame in the
// layout the panel's decoders read. The scene byte of a DSP command selects
// the live settings (0) or stored scene n (1..10); ReadScene and SaveScene
// copy between them. Given a path, the state is loaded from that JSON file
// and written back whenever stored scenes change (on a thread of its own,
// after the answer) and on destruction; a file that does not load is set
// aside first, never written over (state_file.h).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "sim/amplifier_state.h"
#include "sim/state_file.h"
#include "sim/responder.h"

namespace kx::sim {

struct FullResponderConfig {
    uint8_t model = 92;
    uint8_t mainVersion = 1;
    uint8_t slaveVersion = 41;
    bool refuseHandshake = false;  // answer 0xF0: the MCU waits in its update mode
    bool trimTwoByte = true;       // must match the panel's trimTwoByte
    int mixFormat = 4;             // below 9: one-byte routing masks
    std::string statePath;         // empty: nothing persists
};

class FullResponder : public Responder {
public:
    explicit FullResponder(FullResponderConfig config = {});
    ~FullResponder() override;
    FullResponder(const FullResponder &) = delete;
    FullResponder &operator=(const FullResponder &) = delete;

    std::vector<FrameBytes> Respond(uint8_t type, const uint8_t *payload, size_t payloadLength) override;

    // A factory reset reboots the amplifier: `unplug` runs shortly after the
    // reply has been queued, `plug` after `downTime`. Both run on a thread
    // of the responder's own, never inside Respond (which the device calls
    // under its lock).
    void SetRebootHandlers(std::function<void()> unplug, std::function<void()> plug,
                           std::chrono::milliseconds downTime = std::chrono::milliseconds(200));

    void SetRefuseHandshake(bool refuse);
    void SetModel(uint8_t model);
    void SetFirmware(uint8_t mainVersion, uint8_t slaveVersion);
    // A download program wrote this firmware: the amplifier leaves its update
    // mode, keeps its settings and restarts (as a factory reset does) with it.
    void InstallFirmware(uint8_t mainVersion, uint8_t slaveVersion);
    // The firmware version the handshake reports.
    std::pair<uint8_t, uint8_t> Firmware() const;

    AmplifierState Snapshot() const;
    void Replace(const AmplifierState &state);
    // Last PC_Connect value.
    bool PanelConnected() const;
    // Writes the state file now (when a path was given). False when the
    // write failed or the file is one that did not load and stayed in place.
    [[nodiscard]] bool Save();
    // Waits until every change so far is in the state file.
    void WaitUntilSaved();

private:
    std::vector<FrameBytes> Dsp(uint8_t id, uint8_t op, const uint8_t *d, size_t n);
    std::vector<FrameBytes> Flash(uint8_t id, uint8_t op, const uint8_t *d, size_t n);
    std::vector<FrameBytes> Mcu(uint8_t id, uint8_t op, const uint8_t *d, size_t n);
    // With mutex_ held: the state file's contents are in state_ (the file is
    // read on a thread of its own from construction on, beside whatever the
    // program does meanwhile; the first touch of the state waits for it).
    void LoadedLocked();
    // The file as the state is now; one writer at a time, newest last.
    bool WriteState();
    // A stored scene or name changed: the file follows on the persist
    // thread, so the answer does not wait for the disk.
    void PersistLater();
    void PersistLoop();
    // Shared with the reboot thread, which may outlive this object when a
    // reboot handler drops the last reference to the device around it.
    struct Reboot {
        std::mutex mutex;
        std::condition_variable cv;
        std::function<void()> unplug, plug;
        std::chrono::milliseconds downTime{200};
        bool pending = false;
        bool stopping = false;
    };
    static void RebootLoop(std::shared_ptr<Reboot> reboot);

    FullResponderConfig config_;
    mutable std::mutex mutex_;
    AmplifierState state_;
    bool writable_ = true;  // false: the state file did not load and could not be set aside
    std::future<OpenedState> loading_;  // valid until LoadedLocked took the file's state
    bool panelConnected_ = false;

    std::shared_ptr<Reboot> reboot_ = std::make_shared<Reboot>();
    std::thread rebooter_;

    std::mutex fileMutex_;  // taken before mutex_, never after it
    std::mutex persistMutex_;
    std::condition_variable persistCv_;
    uint64_t changes_ = 0;  // under persistMutex_: changes asked to be saved
    uint64_t saved_ = 0;    // under persistMutex_: changes in the file
    bool persistStopping_ = false;
    std::thread persister_;
};

class SimulatedAmplifier;

// A simulated amplifier answering the whole catalogue, whose factory reset
// unplugs it and plugs it back after `downTime`.
struct FullAmplifier {
    std::shared_ptr<SimulatedAmplifier> device;
    std::shared_ptr<FullResponder> responder;
};
FullAmplifier CreateFullAmplifier(FullResponderConfig config = {},
                                  std::chrono::milliseconds downTime = std::chrono::milliseconds(200));

} // namespace kx::sim

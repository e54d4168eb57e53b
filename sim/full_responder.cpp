/*
 * Emulates an amplifier's command handling. Respond splits a payload into id, op and data, takes
 * the state lock, folds in the state file once it has loaded, and hands the command to Dsp, Flash
 * or Mcu by type; each reads its arguments through Args and answers with an Ack frame or a single
 * OP_UPDATE Reply. Changes to stored scenes, names or a factory reset call PersistLater, whose
 * counter the persist thread turns into one debounced WriteState. A factory reset and
 * InstallFirmware set a pending flag that the reboot thread turns into unplug, wait and plug calls
 * outside Respond.
 */
#include "sim/full_responder.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "link/command_data.h"
#include "link/frame.h"
#include "sim/reply_frame.h"
#include "sim/sim_amplifier.h"
#include "sim/state_file.h"

#include <sys/resource.h>
#include <unistd.h>

namespace kx::sim {
namespace {

// The amplifier is a device of its own: its background work (reading and
// writing its state file) runs at a low priority, so that on a machine
// with few cores it does not take the processor from the program it
// simulates a device for (the panel starting up, a transfer's exchanges).
void AmplifiersOwnWork()
{
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

// A reply frame must fit one 64-byte input report: AA 55 LEN TYPE, then
// SUBCMD OPTYPE DATA CHK.
constexpr size_t kMaxReplyData = kMaxFrameData;
// Added to a stored scene's cross-mix partner source when that source is below this value, for
// CROSS_SOURCE_MIX replies.
constexpr uint8_t kDeviceSourceBase = 0x51;

// Bounds-checked reader of a command's DATA.
struct Args {
    // Reads past n give zero rather than touching memory, so Has must guard every length where a
    // zero would be taken for real data.
    const uint8_t *d;
    size_t n;
    bool Has(size_t count) const { return n >= count; }
    uint8_t operator[](size_t i) const { return i < n ? d[i] : 0; }
    // Big-endian: bytes 0x01 0x2C read as 300.
    uint16_t U16(size_t i) const { return uint16_t((*this)[i] << 8 | (*this)[i + 1]); }
    // Little-endian, unlike U16: bytes 0x2C 0x01 0x00 0x00 read as 300.
    uint32_t U32LE(size_t i) const
    {
        return uint32_t((*this)[i]) | uint32_t((*this)[i + 1]) << 8 | uint32_t((*this)[i + 2]) << 16 |
               uint32_t((*this)[i + 3]) << 24;
    }
};

// Accumulates one OP_UPDATE payload that starts with the command id and op; Frames wraps the whole
// payload in exactly one frame.
class Reply {
public:
    Reply(uint8_t type, uint8_t id) : type_(type) { bytes_ = {id, OP_UPDATE}; }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v)
    {
        U8(uint8_t(v >> 8));
        U8(uint8_t(v));
    }
    void U32LE(uint32_t v)
    {
        for (int s = 0; s < 32; s += 8)
            U8(uint8_t(v >> s));
    }
    // Counts only the bytes appended after the two-byte id/op header.
    size_t DataSize() const { return bytes_.size() - 2; }
    std::vector<FrameBytes> Frames() const { return {MakeFrame(type_, bytes_)}; }

private:
    uint8_t type_;
    std::vector<uint8_t> bytes_;
};

// Echoes the first data byte only when the command carried any data, so an empty command gets a
// three-byte acknowledgement.
std::vector<FrameBytes> Ack(uint8_t type, uint8_t id, uint8_t status, const Args &a)
{
    std::vector<uint8_t> payload{id, OP_ACK, status};
    if (a.n > 0)
        payload.push_back(a[0]);
    return {MakeFrame(type, payload)};
}

// Last channel of F..T the device answers: within `count` channels and
// within one reply frame of `head` bytes plus `width` per channel.
int LastAnswered(int first, int last, int count, size_t head, size_t width)
{
    // Channels that fit after the header, counted from first. The result is capped by the
    // requested last and by count - 1: first 2, last 9, count 8 gives at most 7. When last < first
    // the result is below first, and callers then report first - 1 and load nothing.
    const int fits = first + int((kMaxReplyData - head) / width) - 1;
    return std::min({last, count - 1, fits});
}

// Only the frequency comes from the factory scene's first output; every other band field keeps
// SimBand's default.
SimBand FactoryBand(int band)
{
    SimBand b;
    b.freq = SceneSettings::Defaults().outputs[0].bands[size_t(band)].freq;
    return b;
}

} // namespace

// The state starts at defaults, but no caller sees them while a load is pending, since every
// access goes through LoadedLocked. The rebooter runs even without a state path; the persister
// runs only with one.
FullResponder::FullResponder(FullResponderConfig config) : config_(std::move(config)), state_(AmplifierState::Defaults())
{
    if (!config_.statePath.empty()) {
        // The lambda captures the path by value and never touches this, so the load can run
        // alongside construction.
        loading_ = std::async(std::launch::async, [path = config_.statePath] {
            AmplifiersOwnWork();
            OpenedState opened = OpenStateFile(path);
            // A file that was set aside is replaced by the state the open returned, but only where
            // writing is allowed.
            if (!opened.setAside.empty() && opened.writable) {
                // A fresh file where the broken one was.
                std::string error;
                if (!opened.state.SaveFile(path, error))
                    std::fprintf(stderr, "simulated amplifier: %s\n", error.c_str());
            }
            return opened;
        });
        // Captures this; the destructor joins this thread before any member it reads is destroyed.
        persister_ = std::thread([this] { PersistLoop(); });
    }
    // Passes a copy of the shared pointer, so the Reboot block stays alive even when this object
    // is destroyed first.
    rebooter_ = std::thread(RebootLoop, reboot_);
}

// Must be called with mutex_ held. get blocks until the load finishes and leaves the future
// invalid, so only the first call copies the file's state; without a path the future was never
// valid and this returns at once.
void FullResponder::LoadedLocked()
{
    if (!loading_.valid())
        return;
    OpenedState opened = loading_.get();
    state_ = std::move(opened.state);
    writable_ = opened.writable;
}

// Stops the reboot thread first, then the persister, and writes last. The persister returns
// without writing once stopping is set, so the final WriteState here is what stores the latest
// changes.
FullResponder::~FullResponder()
{
    {
        std::lock_guard lock(reboot_->mutex);
        reboot_->stopping = true;
    }
    reboot_->cv.notify_all();
    // A thread cannot join itself. The detached thread keeps its own reference to the Reboot
    // block, sees stopping once the handler returns, and exits.
    if (rebooter_.get_id() == std::this_thread::get_id())
        rebooter_.detach();  // destroyed from a reboot handler: the thread ends on its own
    else
        rebooter_.join();
    {
        std::lock_guard lock(persistMutex_);
        persistStopping_ = true;
    }
    persistCv_.notify_all();
    if (persister_.joinable())
        persister_.join();
    (void)WriteState();
}

// RebootLoop copies the handlers under this mutex at the start of each reboot, so a change takes
// effect from the next reboot on.
void FullResponder::SetRebootHandlers(std::function<void()> unplug, std::function<void()> plug,
                                      std::chrono::milliseconds downTime)
{
    std::lock_guard lock(reboot_->mutex);
    reboot_->unplug = std::move(unplug);
    reboot_->plug = std::move(plug);
    reboot_->downTime = downTime;
}

void FullResponder::SetRefuseHandshake(bool refuse)
{
    std::lock_guard lock(mutex_);
    config_.refuseHandshake = refuse;
}

void FullResponder::SetModel(uint8_t model)
{
    std::lock_guard lock(mutex_);
    config_.model = model;
}

void FullResponder::SetFirmware(uint8_t mainVersion, uint8_t slaveVersion)
{
    std::lock_guard lock(mutex_);
    config_.mainVersion = mainVersion;
    config_.slaveVersion = slaveVersion;
}

// The configuration and the reboot flag are set under their own mutexes, one after the other,
// never both at once. After the replug, the handshake reports the new versions and is no longer
// refused.
void FullResponder::InstallFirmware(uint8_t mainVersion, uint8_t slaveVersion)
{
    {
        std::lock_guard lock(mutex_);
        config_.mainVersion = mainVersion;
        config_.slaveVersion = slaveVersion;
        config_.refuseHandshake = false;
    }
    {
        std::lock_guard lock(reboot_->mutex);
        reboot_->pending = true;
    }
    reboot_->cv.notify_all();
}

std::pair<uint8_t, uint8_t> FullResponder::Firmware() const
{
    std::lock_guard lock(mutex_);
    return {config_.mainVersion, config_.slaveVersion};
}

// The const_cast is needed because absorbing the pending load writes state_.
AmplifierState FullResponder::Snapshot() const
{
    std::lock_guard lock(mutex_);
    // Taking in the file's state changes nothing one could see before.
    const_cast<FullResponder *>(this)->LoadedLocked();
    return state_;
}

// Absorbing the load first stops a later LoadedLocked from overwriting the replaced state. No file
// write is scheduled here; Save does that.
void FullResponder::Replace(const AmplifierState &state)
{
    std::lock_guard lock(mutex_);
    LoadedLocked();
    state_ = state;
}

bool FullResponder::PanelConnected() const
{
    std::lock_guard lock(mutex_);
    return panelConnected_;
}

bool FullResponder::Save()
{
    return WriteState();
}

// Returns at once without a state path, since changes_ then stays zero; it also returns on
// shutdown.
void FullResponder::WaitUntilSaved()
{
    std::unique_lock lock(persistMutex_);
    persistCv_.wait(lock, [this] { return saved_ == changes_ || persistStopping_; });
}

// Lock order is fileMutex_ and then mutex_. The disk write happens after mutex_ is released, so
// Respond does not wait on the file.
bool FullResponder::WriteState()
{
    if (config_.statePath.empty())
        return true;
    // The snapshot is taken under the file's lock, so an earlier state never
    // lands over a later one.
    std::lock_guard file(fileMutex_);
    AmplifierState snapshot;
    {
        std::lock_guard lock(mutex_);
        LoadedLocked();
        if (!writable_)
            return false;  // a file that did not load is still there: never write over it
        snapshot = state_;
    }
    std::string error;
    if (snapshot.SaveFile(config_.statePath, error))
        return true;
    std::fprintf(stderr, "simulated amplifier: %s\n", error.c_str());
    return false;
}

// Called from Respond with mutex_ held, so persistMutex_ nests inside mutex_. PersistLoop releases
// persistMutex_ before WriteState takes the other locks, which avoids the reverse order.
void FullResponder::PersistLater()
{
    if (config_.statePath.empty())
        return;
    {
        std::lock_guard lock(persistMutex_);
        ++changes_;
    }
    persistCv_.notify_all();
}

// Sleeps until the change count moves, then restarts a 100 ms quiet timer on every further change.
// Changes at 0, 50 and 120 ms therefore give one write at about 220 ms.
void FullResponder::PersistLoop()
{
    AmplifiersOwnWork();
    // A flash write waits for the amplifier to be quiet for a moment: a
    // whole configuration stores ten scenes and names in a row, and its
    // exchanges are not to share the processor with ten file writes.
    constexpr std::chrono::milliseconds kQuiet{100};
    std::unique_lock lock(persistMutex_);
    for (;;) {
        persistCv_.wait(lock, [this] { return persistStopping_ || saved_ != changes_; });
        // seen is refreshed after each wake-up caused by a new change; wait_for returns false only
        // when the full interval passed with no change.
        for (uint64_t seen = changes_; !persistStopping_; seen = changes_)
            if (!persistCv_.wait_for(lock, kQuiet, [&] { return persistStopping_ || changes_ != seen; }))
                break;   // quiet since the last change
        if (persistStopping_)
            return;   // the destructor writes the last state
        // The count is captured before unlocking, so changes that arrive during the write leave
        // saved_ behind changes_ and cause another round.
        const uint64_t upTo = changes_;
        lock.unlock();
        (void)WriteState();   // a burst of changes goes into one write
        lock.lock();
        // Wakes WaitUntilSaved callers, which compare saved_ with changes_.
        saved_ = upTo;
        persistCv_.notify_all();
    }
}

// Static, and it uses only the shared Reboot block, so it can run after the responder is gone.
// pending is a flag, so requests made during a reboot collapse into one more reboot.
void FullResponder::RebootLoop(std::shared_ptr<Reboot> reboot)
{
    std::unique_lock lock(reboot->mutex);
    for (;;) {
        reboot->cv.wait(lock, [&] { return reboot->stopping || reboot->pending; });
        if (reboot->stopping)
            return;
        reboot->pending = false;
        // The handlers are copied so they run without the mutex held.
        auto unplug = reboot->unplug, plug = reboot->plug;
        const auto downTime = reboot->downTime;
        lock.unlock();
        // Let the acknowledgement reach the panel before the device goes away.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (unplug)
            unplug();
        std::this_thread::sleep_for(downTime);
        if (plug)
            plug();
        // The copies are dropped before the lock is retaken. If they hold the last reference, the
        // device and then the responder's destructor, which locks this same mutex, are destroyed
        // while the mutex is free.
        unplug = nullptr;  // may hold the last reference to the device
        plug = nullptr;
        lock.lock();
    }
}

// payload[0] is the command id and payload[1] the op. Payloads shorter than two bytes and unknown
// types get no reply at all.
std::vector<FrameBytes> FullResponder::Respond(uint8_t type, const uint8_t *payload, size_t payloadLength)
{
    if (!payload || payloadLength < 2)
        return {};
    const uint8_t *data = payload + 2;
    const size_t n = payloadLength - 2;
    std::lock_guard lock(mutex_);
    LoadedLocked();
    switch (type) {
    case CMD_DSP: return Dsp(payload[0], payload[1], data, n);
    case CMD_FLASH: return Flash(payload[0], payload[1], data, n);
    case CMD_MCU: return Mcu(payload[0], payload[1], data, n);
    default: return {};
    }
}

// Ops other than set and get are ignored. Device-wide ids are handled first; every other id
// addresses a scene through its first data byte.
std::vector<FrameBytes> FullResponder::Dsp(uint8_t id, uint8_t op, const uint8_t *d, size_t n)
{
    const Args a{d, n};
    const bool set = op == OP_SET;
    if (op != OP_SET && op != OP_GET)
        return {};
    auto ack = [&](bool ok) { return Ack(CMD_DSP, id, ok ? ACK_READY : ACK_NOT_READY, a); };
    DeviceSettings &dev = state_.device;
    Reply r(CMD_DSP, id);

    // Commands with one device-wide byte.
    auto single = [&](uint8_t &field) {
        if (set) {
            if (!a.Has(1))
                return ack(false);
            field = a[0];
            return ack(true);
        }
        r.U8(field);
        return r.Frames();
    };
    switch (id) {
    case dsp::SOURCE_SWITCH: return single(dev.sourceCode);
    case dsp::MUTE: return single(dev.mute);
    case dsp::AMP_MUTE: return single(dev.ampMute);
    case dsp::SPK_OHM: return single(dev.spkOhm);
    case dsp::SPK_CH_CONFIG: return single(dev.spkConfig);
    case dsp::VOLUME:
        // The panel writes the attenuation 6 - volume and reads the volume.
        if (set) {
            if (!a.Has(1))
                return ack(false);
            // 0 stores volume 6, and 0xF6 (-10) stores 16. 0x80 (-128) would give 134, which is
            // clamped to 127.
            dev.volume = static_cast<int8_t>(std::clamp(6 - int(int8_t(a[0])), -128, 127));
            return ack(true);
        }
        r.U8(uint8_t(dev.volume));
        return r.Frames();
    // The signed volume goes through a byte so the shared setter and getter can be reused; the bit
    // pattern survives both ways.
    case dsp::SUBWOOFER_VOLUME: {
        uint8_t v = uint8_t(dev.subVolume);
        auto out = single(v);
        dev.subVolume = int8_t(v);
        return out;
    }
    case dsp::REM_OUT:
        if (set) {
            if (!a.Has(2))
                return ack(false);
            dev.remOut1 = a[0];
            dev.remOut2 = a[1];
            return ack(true);
        }
        r.U8(dev.remOut1);
        r.U8(dev.remOut2);
        return r.Frames();
    // The address is a little-endian word at byte 0 and the value a little-endian word at byte 4.
    // A get echoes the address and reports 0 for an address never written.
    case dsp::MEM_DATA:
        if (!a.Has(4))
            return set ? ack(false) : std::vector<FrameBytes>{};
        if (set) {
            if (!a.Has(8))
                return ack(false);
            state_.memory[a.U32LE(0)] = a.U32LE(4);
            return ack(true);
        } else {
            const auto it = state_.memory.find(a.U32LE(0));
            r.U32LE(a.U32LE(0));
            r.U32LE(it == state_.memory.end() ? 0 : it->second);
            return r.Frames();
        }
    default: break;
    }

    // Everything else addresses a scene: the live settings or a stored one.
    if (!a.Has(1) || a[0] > kStoredScenes)
        return set ? ack(false) : std::vector<FrameBytes>{};
    // 0 is the live settings and 1..kStoredScenes are stored scenes, indexed directly into
    // state_.scenes.
    const uint8_t sceneByte = a[0];
    SceneSettings &sc = state_.scenes[sceneByte];
    // This is zero when absent; sourceOk holds only when the byte is present and names an existing
    // source.
    const uint8_t source = a[1];
    const bool sourceOk = a.Has(2) && source < kSources;

    // S, R, F, T, then `width` bytes per channel: store() on set, load() on get.
    auto range = [&](int count, size_t width, auto &&store, auto &&load) -> std::vector<FrameBytes> {
        if (!a.Has(4))
            return set ? ack(false) : std::vector<FrameBytes>{};
        const int first = a[2], last = a[3];
        if (set) {
            const size_t need = 4 + width * size_t(std::max(0, last - first + 1));
            if (!a.Has(need) || last >= count)
                return ack(false);
            for (int c = first; c <= last; ++c)
                store(c, 4 + width * size_t(c - first));
            return ack(true);
        }
        const int answered = LastAnswered(first, last, count, 4, width);
        r.U8(sceneByte);
        r.U8(source);
        r.U8(uint8_t(first));
        r.U8(uint8_t(std::max(answered, first - 1)));
        for (int c = first; c <= answered; ++c)
            load(c);
        return r.Frames();
    };
    // Serves any one-byte SimOutput field selected by the member pointer.
    auto outputBytes = [&](uint8_t SimOutput::*field) {
        return range(
            kOutputs, 1, [&](int c, size_t u) { sc.outputs[size_t(c)].*field = a[u]; },
            [&](int c) { r.U8(sc.outputs[size_t(c)].*field); });
    };

    switch (id) {
    case dsp::FILTER:
        // A set addresses a single filter: output a[2], filter kind a[3], type a[4], big-endian
        // frequency a[5..6] and slope a[7]. A range get reports the high-pass and then the
        // low-pass filter, eight bytes per output.
        if (set) {
            if (!a.Has(8) || a[2] >= kOutputs || (a[3] != kLowPassFilter && a[3] != kHighPassFilter))
                return ack(false);
            SimFilter &f = a[3] == kLowPassFilter ? sc.outputs[a[2]].lp : sc.outputs[a[2]].hp;
            f = {a[4], a.U16(5), a[7]};
            return ack(true);
        }
        return range(kOutputs, 8, [](int, size_t) {}, [&](int c) {
            const SimOutput &o = sc.outputs[size_t(c)];
            r.U8(o.hp.type);
            r.U16(o.hp.freq);
            r.U8(o.hp.slope);
            r.U8(o.lp.type);
            r.U16(o.lp.freq);
            r.U8(o.lp.slope);
        });
    case dsp::EQ_CH: {
        // The output is a[2]. A set names one band in a[3]; a get takes a[3]..a[4] as the band
        // range.
        if (!a.Has(5) || a[2] >= kOutputs)
            return set ? ack(false) : std::vector<FrameBytes>{};
        SimOutput &o = sc.outputs[a[2]];
        if (set) {
            if (!a.Has(10) || a[3] >= kBands)
                return ack(false);
            SimBand &b = o.bands[a[3]];
            b.freq = a.U16(4);
            // a[7] counts tenths: bytes 1 and 5 store 150.
            b.q100 = uint16_t(a[6] * 100 + a[7] * 10);
            b.gain10 = uint16_t(a[8] * 10 + a[9]);
            return ack(true);
        }
        const int first = a[3];
        // The header is five bytes (S, R, output, F, T) and each band takes six.
        const int last = LastAnswered(first, a[4], kBands, 5, 6);
        r.U8(sceneByte);
        r.U8(source);
        r.U8(a[2]);
        r.U8(uint8_t(first));
        r.U8(uint8_t(std::max(last, first - 1)));
        for (int band = first; band <= last; ++band) {
            const SimBand &b = o.bands[size_t(band)];
            r.U16(b.freq);
            r.U8(uint8_t(b.q100 / 100));
            r.U8(uint8_t(b.q100 % 100));
            r.U8(uint8_t(b.gain10 / 10));
            r.U8(uint8_t(b.gain10 % 10));
        }
        return r.Frames();
    }
    case dsp::DELAY_CH:
        // Three bytes per channel: whole milliseconds, then big-endian microseconds. 2, 0x01, 0xF4
        // stores 2500 µs, and 2500 reads back as 2 and 500.
        return range(
            kOutputs, 3, [&](int c, size_t u) { sc.outputs[size_t(c)].delayUs = a[u] * 1000u + a.U16(u + 1); },
            [&](int c) {
                const uint32_t us = sc.outputs[size_t(c)].delayUs;
                r.U8(uint8_t(us / 1000));
                r.U16(uint16_t(us % 1000));
            });
    case dsp::TRIM_CH: {
        // In the two-byte form a channel carries whole units and hundredths, so 3 and 25 store 325
        // and read back as 3 and 25. The one-byte form sends the whole part negated, so 300 reads
        // as 0xFD.
        const bool two = config_.trimTwoByte;
        return range(
            kOutputs, two ? 2 : 1,
            [&](int c, size_t u) { sc.outputs[size_t(c)].trim100 = uint16_t(a[u] * 100 + (two ? a[u + 1] : 0)); },
            [&](int c) {
                const uint16_t t = sc.outputs[size_t(c)].trim100;
                r.U8(two ? uint8_t(t / 100) : uint8_t(-int(t / 100)));
                if (two)
                    r.U8(uint8_t(t % 100));
            });
    }
    case dsp::MUTE_CH: return outputBytes(&SimOutput::mute);
    case dsp::PHASE_CH: return outputBytes(&SimOutput::phase);
    case dsp::CH_TYPE: return outputBytes(&SimOutput::role);
    case dsp::EQ_BYPASS: return outputBytes(&SimOutput::eqBypass);
    case dsp::CH_SOLO: return outputBytes(&SimOutput::solo);
    case dsp::MIX_CH: {
        if (!sourceOk)
            return set ? ack(false) : std::vector<FrameBytes>{};
        // From format 9 on, each output's routing mask is two big-endian bytes; below that it is
        // one byte.
        const bool wide = config_.mixFormat >= 9;
        auto &masks = sc.routing[source];
        return range(
            kOutputs, wide ? 2 : 1, [&](int c, size_t u) { masks[size_t(c)] = wide ? a.U16(u) : a[u]; },
            [&](int c) {
                if (wide)
                    r.U16(masks[size_t(c)]);
                else
                    r.U8(uint8_t(masks[size_t(c)]));
            });
    }
    case dsp::INPUT_CH_PHASE: {
        if (!sourceOk)
            return set ? ack(false) : std::vector<FrameBytes>{};
        auto &phases = sc.inputPhase[source];
        // Same S R F T layout, with kInputRows rows per source instead of outputs.
        return range(
            kInputRows, 1, [&](int c, size_t u) { phases[size_t(c)] = a[u]; },
            [&](int c) { r.U8(phases[size_t(c)]); });
    }
    case dsp::CH_LINK:
        if (set) {
            // Layout: a[1] is the link flag, a[2] the pair count, then one from/to pair per link.
            // Each stored pair packs from into the high nibble and to into the low, so 2 and 5
            // give 0x25. Only kLinkPairs pairs are kept.
            if (!a.Has(3) || !a.Has(3 + 2 * size_t(a[2])))
                return ack(false);
            sc.link = a[1];
            sc.linkPairs.fill(0);
            for (size_t i = 0; i < std::min<size_t>(a[2], kLinkPairs); ++i)
                sc.linkPairs[i] = uint8_t(a[3 + 2 * i] << 4 | (a[4 + 2 * i] & 0x0F));
            // Linking copies each pair's equaliser, filters and EQ bypass
            // from the first output onto the second.
            if (sc.link == 1)
                for (size_t i = 0; i < a[2]; ++i) {
                    const uint8_t from = a[3 + 2 * i], to = a[4 + 2 * i];
                    // Pairs naming an output out of range, or an output linked to itself, are
                    // skipped.
                    if (from >= kOutputs || to >= kOutputs || from == to)
                        continue;
                    SimOutput &target = sc.outputs[to];
                    const SimOutput &source = sc.outputs[from];
                    target.bands = source.bands;
                    target.hp = source.hp;
                    target.lp = source.lp;
                    target.eqBypass = source.eqBypass;
                }
            return ack(true);
        }
        // A get reports the scene, the flag and every packed pair slot, used or not.
        r.U8(sceneByte);
        r.U8(sc.link);
        for (uint8_t p : sc.linkPairs)
            r.U8(p);
        return r.Frames();
    case dsp::CH_LOCK:
        if (set) {
            if (!a.Has(2))
                return ack(false);
            // The lock value comes from a[1], after the scene byte.
            sc.lock = a[1];
            return ack(true);
        }
        r.U8(sceneByte);
        r.U8(sc.lock);
        return r.Frames();
    case dsp::EQ_RESET:
        // Set only: a[2] outputs are listed from a[3] on, and each listed output in range gets all
        // its bands back at factory frequencies.
        if (!set || !a.Has(3) || !a.Has(3 + size_t(a[2])))
            return set ? ack(false) : std::vector<FrameBytes>{};
        for (size_t i = 0; i < a[2]; ++i)
            if (a[3 + i] < kOutputs)
                for (int band = 0; band < kBands; ++band)
                    sc.outputs[a[3 + i]].bands[size_t(band)] = FactoryBand(band);
        return ack(true);
    case dsp::INPUT_MIX_CH_TRIM: {
        // The input row is a[2], and a[3]..a[4] are the output range; levels start at byte 5.
        if (!sourceOk || !a.Has(5) || a[2] >= kInputRows)
            return set ? ack(false) : std::vector<FrameBytes>{};
        auto &levels = sc.mixLevel[source][a[2]];
        const int first = a[3], last = a[4];
        if (set) {
            if (last >= kOutputs || !a.Has(5 + size_t(std::max(0, last - first + 1))))
                return ack(false);
            for (int o = first; o <= last; ++o)
                levels[size_t(o)] = a[5 + size_t(o - first)];
            return ack(true);
        }
        const int answered = LastAnswered(first, last, kOutputs, 5, 1);
        for (uint8_t v : {sceneByte, source, a[2], uint8_t(first), uint8_t(std::max(answered, first - 1))})
            r.U8(v);
        for (int o = first; o <= answered; ++o)
            r.U8(levels[size_t(o)]);
        return r.Frames();
    }
    case dsp::CROSS_SOURCE_MIX: {
        if (!sourceOk || !a.Has(3) || a[2] >= kOutputs)
            return set ? ack(false) : std::vector<FrameBytes>{};
        // Each source and output keeps one partner: source a[3], channel a[4] and gain a[5].
        SimCrossMix &m = sc.crossMix[source][a[2]];
        if (set) {
            if (!a.Has(6))
                return ack(false);
            m = {a[3], a[4], a[5]};
            return ack(true);
        }
        // Stored scenes report the partner as a device source code.
        const uint8_t vice =
            sceneByte > 0 && m.viceSource < kDeviceSourceBase ? uint8_t(m.viceSource + kDeviceSourceBase) : m.viceSource;
        for (uint8_t v : {sceneByte, source, a[2], vice, m.viceChannel, m.viceGain})
            r.U8(v);
        return r.Frames();
    }
    case dsp::OUPUT_BRIDGE: {
        if (!a.Has(3))
            return set ? ack(false) : std::vector<FrameBytes>{};
        // The count is capped at kBridgeSlots. A get reports as many slots as the request's a[2]
        // asks for, up to that cap.
        const size_t count = std::min<size_t>(a[2], kBridgeSlots);
        if (set) {
            if (!a.Has(3 + count))
                return ack(false);
            for (size_t i = 0; i < count; ++i)
                sc.bridges[i] = a[3 + i];
            return ack(true);
        }
        r.U8(sceneByte);
        r.U8(source);
        r.U8(uint8_t(count));
        for (size_t i = 0; i < count; ++i)
            r.U8(sc.bridges[i]);
        return r.Frames();
    }
    default:
        // An unknown set is acknowledged as ready without storing anything; an unknown get gets no
        // reply.
        return set ? ack(true) : std::vector<FrameBytes>{};
    }
}

std::vector<FrameBytes> FullResponder::Flash(uint8_t id, uint8_t op, const uint8_t *d, size_t n)
{
    const Args a{d, n};
    auto ack = [&](bool ok) { return Ack(CMD_FLASH, id, ok ? ACK_READY : ACK_NOT_READY, a); };
    // Only scene bytes 1..kStoredScenes qualify. Names are indexed by scene - 1, so the live scene
    // has no name.
    const bool stored = a.Has(1) && a[0] >= 1 && a[0] <= kStoredScenes;
    DeviceSettings &dev = state_.device;
    Reply r(CMD_FLASH, id);

    if (op == OP_GET) {
        switch (id) {
        case flash::SCENE_NAME:
            if (!stored)
                return {};
            r.U8(a[0]);
            // Every byte of the fixed-size name is sent, padding included.
            for (uint8_t c : state_.names[a[0] - 1u])
                r.U8(c);
            return r.Frames();
        case flash::SCENE_ID: r.U8(dev.currentScene); return r.Frames();
        case flash::SCENE_VALID:
            // Bit n - 1 marks stored scene n, so scene 3 alone reads as 0x0004.
            r.U16(dev.validScenes);
            return r.Frames();
        default: return {};
        }
    }
    if (op != OP_SET)
        return {};

    switch (id) {
    case flash::SAVE_SCENE:
        if (!stored)
            return ack(false);
        // The scene dialog (flag 0) stores the live settings; the whole
        // configuration's transfer (flag 1) has just written scene n's own
        // settings at its scene byte, and those are what it stores.
        if (!(a.Has(2) && a[1] == 1))
            state_.scenes[a[0]] = state_.scenes[0];
        // Scene 3 sets 0x0004 and also becomes the current scene.
        dev.validScenes = uint16_t(dev.validScenes | 1u << (a[0] - 1));
        dev.currentScene = a[0];
        PersistLater();
        return ack(true);
    case flash::READ_SCENE: {
        // a[0] is the scene copied from and may be the live scene; a[1] is the destination.
        if (!a.Has(2) || a[0] > kStoredScenes)
            return ack(false);
        // (n, 255) only announces that scene n will be read back.
        if (a[1] <= kStoredScenes && a[1] != a[0]) {
            state_.scenes[a[1]] = state_.scenes[a[0]];
            // Recalling a stored scene into the live settings makes it the current scene.
            if (a[1] == 0 && a[0] > 0)
                dev.currentScene = a[0];
        }
        return ack(true);
    }
    case flash::DELETE_SCENE:
        if (!stored)
            return ack(false);
        // The scene returns to factory settings and its name reads back as all 0xFF bytes.
        // Clearing the valid bit and resetting the current scene keep the scene list consistent.
        state_.scenes[a[0]] = SceneSettings::Defaults();
        state_.names[a[0] - 1u].fill(0xFF);
        dev.validScenes = uint16_t(dev.validScenes & ~(1u << (a[0] - 1)));
        if (dev.currentScene == a[0])
            dev.currentScene = 0;
        PersistLater();
        return ack(true);
    case flash::SCENE_NAME: {
        // The whole announced length must be present, even past kNameBytes. The name is
        // zero-filled first, then truncated to kNameBytes.
        if (!stored || !a.Has(2) || !a.Has(2 + size_t(a[1])))
            return ack(false);
        auto &name = state_.names[a[0] - 1u];
        name.fill(0);
        for (size_t i = 0; i < std::min<size_t>(a[1], kNameBytes); ++i)
            name[i] = a[2 + i];
        PersistLater();
        return ack(true);
    }
    // Other flash writes are acknowledged without effect.
    default: return ack(true);
    }
}

std::vector<FrameBytes> FullResponder::Mcu(uint8_t id, uint8_t op, const uint8_t *d, size_t n)
{
    const Args a{d, n};
    Reply r(CMD_MCU, id);
    switch (id) {
    case mcu::HANDSHAKE:
        // A refused handshake answers with the single refusal byte instead of the version block.
        if (config_.refuseHandshake) {
            r.U8(HANDSHAKE_REFUSED);
            return r.Frames();
        }
        // The reply is a leading zero, then model, main and slave firmware versions.
        for (uint8_t v : {uint8_t(0), config_.model, config_.mainVersion, config_.slaveVersion})
            r.U8(v);
        return r.Frames();
    case mcu::PC_CONNECT:
        // Written without a read: an answer would pass for the next command's reply.
        if (op == OP_SET)
            panelConnected_ = a.Has(1) && a[0] == 1;
        return {};
    case mcu::FACTORY_RESET: {
        if (op != OP_SET)
            return {};
        // Only the DSP memory map survives; scenes, names and device settings return to defaults.
        const auto memory = std::move(state_.memory);  // the DSP's RAM is not the settings flash
        state_ = AmplifierState::Defaults();
        state_.memory = memory;
        PersistLater();
        {
            // Taken while mutex_ is held. The acknowledgement below is queued before the reboot
            // thread's 20 ms delay ends.
            std::lock_guard lock(reboot_->mutex);
            reboot_->pending = true;
        }
        reboot_->cv.notify_all();
        return Ack(CMD_MCU, id, ACK_READY, a);
    }
    case mcu::ACC:
        if (op == OP_SET) {
            if (!a.Has(1))
                return Ack(CMD_MCU, id, ACK_NOT_READY, a);
            // Stored as a signed byte and read back with the same bit pattern.
            state_.device.acc = int8_t(a[0]);
            return Ack(CMD_MCU, id, ACK_READY, a);
        }
        if (op != OP_GET)
            return {};
        r.U8(uint8_t(state_.device.acc));
        return r.Frames();
    default:
        // Unknown MCU writes are acknowledged; other ops get no reply.
        return op == OP_SET ? Ack(CMD_MCU, id, ACK_READY, a) : std::vector<FrameBytes>{};
    }
}

FullAmplifier CreateFullAmplifier(FullResponderConfig config, std::chrono::milliseconds downTime)
{
    FullAmplifier amp;
    // The device is created with the responder it will call, so the responder exists before any
    // command can arrive.
    amp.responder = std::make_shared<FullResponder>(std::move(config));
    amp.device = SimulatedAmplifier::Create(amp.responder);
    // Weak: the device owns the responder, which owns these handlers.
    std::weak_ptr<SimulatedAmplifier> weak = amp.device;
    amp.responder->SetRebootHandlers(
        [weak] {
            if (auto device = weak.lock())
                device->Unplug();
        },
        [weak] {
            if (auto device = weak.lock())
                device->Plug();
        },
        downTime);
    return amp;
}

} // namespace kx::sim

/*
 * Models the amplifier end of a USB HID link in memory. SimHidDevice handles open, write, read and
 * close through the private calls; each written report is split into frames, the responder answers
 * them, and the answers are cut into 64-byte input reports queued with a ready time for readers
 * waiting on cv_. One mutex guards plug state, faults, queue and counters. Each unplug bumps
 * generation_, failing every handle opened before it.
 */
#include "sim/sim_amplifier.h"

#include "sim/basic_responder.h"
#include "sim/reply_frame.h"
#include "sim/sim_hid_device.h"

#include <algorithm>
#include <thread>

namespace kx::sim {
namespace {

constexpr size_t kReportBytes = 64;

} // namespace

std::shared_ptr<SimulatedAmplifier> SimulatedAmplifier::Create(std::shared_ptr<Responder> responder)
{
    // The constructor is private, so make_shared cannot reach it; a null responder gets a
    // BasicResponder.
    std::shared_ptr<SimulatedAmplifier> amplifier(new SimulatedAmplifier());
    amplifier->responder_ = responder ? std::move(responder) : std::make_shared<BasicResponder>();
    return amplifier;
}

void SimulatedAmplifier::SetResponder(std::shared_ptr<Responder> responder)
{
    std::lock_guard lock(mutex_);
    // A null responder is allowed here: WriteReport then still records and counts writes but
    // queues no responder replies.
    responder_ = std::move(responder);
}

void SimulatedAmplifier::SetFaults(const SimFaults &faults)
{
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

SimFaults SimulatedAmplifier::Faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

void SimulatedAmplifier::Plug()
{
    {
        std::lock_guard lock(mutex_);
        if (plugged_)
            return;
        plugged_ = true;
    }
    NotifyPlug(true);
}

void SimulatedAmplifier::Unplug()
{
    {
        std::lock_guard lock(mutex_);
        if (!plugged_)
            return;
        UnplugLocked();
    }
    // Wakes readers blocked in TakeReport so they see the unplug and return -1 at once.
    cv_.notify_all();
    NotifyPlug(false);
}

void SimulatedAmplifier::UnplugLocked()
{
    // Caller holds mutex_; clearing the queue keeps old replies from reaching a handle opened
    // after the next Plug.
    plugged_ = false;
    ++generation_;   // every open handle is now dead
    input_.clear();
}

bool SimulatedAmplifier::Plugged() const
{
    std::lock_guard lock(mutex_);
    return plugged_;
}

void SimulatedAmplifier::SetPlugListener(PlugListener listener)
{
    std::lock_guard lock(listenerMutex_);
    plugListener_ = std::move(listener);
}

void SimulatedAmplifier::NotifyPlug(bool plugged)
{
    // Always reached outside mutex_, so the listener may call the getters, but one that calls
    // SetPlugListener would block on listenerMutex_.
    std::lock_guard lock(listenerMutex_);
    if (plugListener_)
        plugListener_(plugged);
}

HidDeviceFactory SimulatedAmplifier::Factory()
{
    // Each handle holds this shared_ptr, keeping the amplifier alive; shared_from_this needs the
    // shared_ptr ownership that Create gives.
    std::shared_ptr<SimulatedAmplifier> self = shared_from_this();
    return [self] { return std::make_unique<SimHidDevice>(self); };
}

int SimulatedAmplifier::OpenHandles() const
{
    std::lock_guard lock(mutex_);
    return openHandles_;
}

void SimulatedAmplifier::HandleClosed()
{
    {
        std::lock_guard lock(mutex_);
        --openHandles_;
    }
    cv_.notify_all();   // a read waiting on the closed handle ends now
}

uint64_t SimulatedAmplifier::ReportsWritten() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

uint64_t SimulatedAmplifier::ReportsRead() const
{
    std::lock_guard lock(mutex_);
    return read_;
}

bool SimulatedAmplifier::OpenHandle(uint64_t &generation, HidOpenError &error)
{
    std::lock_guard lock(mutex_);
    if (!plugged_) {
        error = HidOpenError::NotFound;
        return false;
    }
    if (faults_.denyPermission) {
        error = HidOpenError::NoPermission;
        return false;
    }
    generation = generation_;
    ++openHandles_;
    input_.clear();   // a fresh handle sees only reports sent after it opened
    error = HidOpenError::None;
    return true;
}

bool SimulatedAmplifier::DescriptorStringsFail() const
{
    std::lock_guard lock(mutex_);
    return faults_.failDescriptorStrings;
}

int SimulatedAmplifier::WriteReport(uint64_t generation, const uint8_t *report, size_t length)
{
    int latencyMs;
    {
        std::lock_guard lock(mutex_);
        latencyMs = faults_.writeLatencyMs;
    }
    // Slept outside the lock so reads on other threads go on meanwhile.
    if (latencyMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs));

    bool unplugged = false;
    {
        std::lock_guard lock(mutex_);
        if (!plugged_ || generation != generation_)
            return -1;
        // A short write returns half the length, e.g. 32 of 65 bytes, and is neither recorded,
        // counted nor answered.
        if (faults_.shortWrites > 0) {
            --faults_.shortWrites;
            return static_cast<int>(length / 2);
        }
        capture_.Record(WireDirection::Out, report, length);
        ++written_;
        // Byte 0 is the report id; the frames follow.
        const std::vector<ParsedFrame> frames =
            length > 1 ? ExtractFrames(report + 1, length - 1) : std::vector<ParsedFrame>{};
        // For unplugAfterWrites, negative is off; 2 lets two writes get answers and the third
        // unplugs, returning its full length unanswered, and -1 then disarms it.
        if (faults_.unplugAfterWrites == 0) {
            faults_.unplugAfterWrites = -1;
            UnplugLocked();
            unplugged = true;
        } else {
            if (faults_.unplugAfterWrites > 0)
                --faults_.unplugAfterWrites;
            // All replies to this write become readable readLatencyMs from now.
            const Clock::time_point readyAt = Clock::now() + std::chrono::milliseconds(faults_.readLatencyMs);
            for (const ParsedFrame &frame : frames) {
                if (!responder_)
                    break;
                for (const FrameBytes &reply : responder_->Respond(frame.type, frame.payload.data(),
                                                                   frame.payload.size()))
                    QueueReplyLocked(reply, readyAt);
            }
            // While the count lasts, each write that carried a frame also gets one extra frame
            // after the responder's replies.
            if (!frames.empty() && faults_.dspOffReports > 0) {
                --faults_.dspOffReports;
                constexpr uint8_t kDspType = 1, kDspStatus = 70, kUpdate = 0xDD, kOff = 0;
                QueueReplyLocked(MakeFrame(kDspType, {kDspStatus, kUpdate, kOff}), readyAt);
            }
        }
    }
    cv_.notify_all();
    if (unplugged)
        NotifyPlug(false);
    return static_cast<int>(length);
}

void SimulatedAmplifier::QueueReplyLocked(const FrameBytes &frame, Clock::time_point readyAt)
{
    // With faultEvery set, only every n-th reply frame can be hit.
    ++replyFrames_;
    // faultEvery 3 targets reply frames 3, 6, 9 and so on; zero or less targets every one. Each
    // fault below is used up only on a targeted frame.
    const bool target = faults_.faultEvery <= 0 || replyFrames_ % uint64_t(faults_.faultEvery) == 0;
    if (target && faults_.dropReplies > 0) {
        --faults_.dropReplies;
        return;
    }
    std::vector<uint8_t> bytes;
    for (int i = 0; target && i < faults_.noiseBytes; ++i) {
        // Junk, never a header byte, so it cannot start a frame of its own.
        uint8_t junk = static_cast<uint8_t>(0x11 * (1 + noiseSeed_++ % 14));
        if (junk == 0xAA || junk == 0x55)
            junk = 0x5A;
        bytes.push_back(junk);
    }
    const size_t frameStart = bytes.size();
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    if (target && faults_.corruptChecksums > 0) {
        --faults_.corruptChecksums;
        // The last frame byte is its checksum, so this frame no longer checks.
        bytes.back() ^= 0x5A;
    }
    bool split = false;
    if (target && faults_.splitReplies > 0 && frame.size() >= 2) {
        --faults_.splitReplies;
        split = true;
    }

    // A report is always 64 bytes and the padding is zeros. A frame cut in
    // two must end its first report exactly, so the padding goes in front.
    auto push = [&](const uint8_t *from, size_t count, bool padFront) {
        Queued queued{};
        queued.readyAt = readyAt;
        const size_t offset = padFront ? kReportBytes - count : 0;
        std::copy_n(from, count, queued.bytes.begin() + static_cast<long>(offset));
        input_.push_back(queued);
    };
    if (split) {
        // With 2 noise bytes and a 10-byte frame, cut is 7: the first report holds bytes 0 to 6
        // after 57 zero bytes, the next the last 5 bytes.
        const size_t cut = frameStart + frame.size() / 2;
        size_t at = 0;
        while (cut - at > kReportBytes) {   // long noise first, in full reports
            push(bytes.data() + at, kReportBytes, false);
            at += kReportBytes;
        }
        push(bytes.data() + at, cut - at, true);
        at = cut;
        while (at < bytes.size()) {
            const size_t count = std::min(kReportBytes, bytes.size() - at);
            push(bytes.data() + at, count, false);
            at += count;
        }
        return;
    }
    for (size_t at = 0; at < bytes.size(); at += kReportBytes)
        push(bytes.data() + at, std::min(kReportBytes, bytes.size() - at), false);
}

int SimulatedAmplifier::ReadReport(uint64_t generation, const std::atomic<bool> &closed, uint8_t *buffer,
                                   size_t length, int timeoutMs)
{
    bool unplugged = false;
    const int count = TakeReport(generation, closed, buffer, length, timeoutMs, unplugged);
    if (unplugged) {
        cv_.notify_all();
        NotifyPlug(false);
    }
    return count;
}

int SimulatedAmplifier::TakeReport(uint64_t generation, const std::atomic<bool> &closed, uint8_t *buffer,
                                         size_t length, int timeoutMs, bool &unplugged)
{
    std::unique_lock lock(mutex_);
    const bool forever = timeoutMs < 0;
    // A negative timeout waits until a report is ready; zero polls once, returning a ready report
    // or 0 at once.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        // closed is set by a Close on another thread, which HandleClosed follows with a notify, so
        // a blocked read ends with -1.
        if (!plugged_ || generation != generation_ || closed.load())
            return -1;
        const Clock::time_point now = Clock::now();
        if (!input_.empty() && input_.front().readyAt <= now)
            break;
        if (!forever && now >= deadline)
            return 0;
        // Wakes at the deadline or the head report's ready time, whichever comes first; an endless
        // wait rechecks hourly, and any wake-up only loops.
        Clock::time_point wakeAt = forever ? now + std::chrono::hours(1) : deadline;
        if (!input_.empty())
            wakeAt = std::min(wakeAt, input_.front().readyAt);
        cv_.wait_until(lock, wakeAt);
    }
    const Queued report = input_.front();
    input_.pop_front();
    ++read_;
    // A buffer shorter than 64 bytes gets the report cut short, while the capture still records
    // all 64.
    const size_t count = std::min(length, kReportBytes);
    std::copy_n(report.bytes.begin(), count, buffer);
    capture_.Record(WireDirection::In, report.bytes.data(), kReportBytes);
    // Unlike unplugAfterWrites, the count reaches zero on the read that unplugs: 1 unplugs right
    // after this read, which still returns its report.
    if (faults_.unplugAfterReads > 0 && --faults_.unplugAfterReads == 0) {
        faults_.unplugAfterReads = -1;
        UnplugLocked();
        unplugged = true;
    }
    return static_cast<int>(count);
}


} // namespace kx::sim

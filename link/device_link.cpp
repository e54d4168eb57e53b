#include "link/device_link.h"

#include "link/command_data.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"

#include <cassert>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <string>

namespace kx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A read is cut into slices this long so that a close can end it promptly.
constexpr int kReadSliceMs = 20;
// Waits that must not give up (open, close): longer than any exchange.
constexpr milliseconds kNoGiveUp{std::chrono::hours(24)};

long TickMs()
{
    return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

// Every exchange dumps its report while the log is on; the two forms the
// log uses are built without a printf per byte.
std::string HexBytes(const uint8_t *bytes, size_t n, const char *format)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const bool spaced = std::strcmp(format, "%02x ") == 0;
    const bool prefixed = std::strcmp(format, " 0x%02x") == 0;
    std::string out;
    if (spaced || prefixed) {
        out.reserve(n * (spaced ? 3 : 5));
        for (size_t i = 0; i < n; ++i) {
            if (prefixed)
                out += " 0x";
            out += kDigits[bytes[i] >> 4];
            out += kDigits[bytes[i] & 0xF];
            if (spaced)
                out += ' ';
        }
        return out;
    }
    char piece[16];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(piece, sizeof piece, format, bytes[i]);
        out += piece;
    }
    return out;
}

std::string ToUtf8(const std::wstring &text)
{
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The transitions of LinkState (device_link.h); Transit refuses any other at compile time.
constexpr bool Allowed(LinkState from, LinkState to)
{
    switch (from) {
    case LinkState::Closed: return to == LinkState::Opening;
    case LinkState::Opening: return to == LinkState::Open || to == LinkState::Closed || to == LinkState::Closing;
    case LinkState::Open: return to == LinkState::Closing;
    case LinkState::Closing: return to == LinkState::Closed;
    }
    return false;
}

void LogCommand(const char *prefix, const CommandRecord &record)
{
    if (!diaglog::IsOn())
        return;
    KX_LOG("%s 0x%02x subcmd 0x%02x optype 0x%02x len 0x%02x cmd_data:%s\n", prefix, record.type, record.subcmd,
           record.optype, static_cast<unsigned>(record.payload.size()),
           HexBytes(record.payload.data(), record.payload.size(), " 0x%02x").c_str());
}

} // namespace

const char *LinkStateName(LinkState state)
{
    switch (state) {
    case LinkState::Closed: return "closed";
    case LinkState::Opening: return "opening";
    case LinkState::Open: return "open";
    case LinkState::Closing: return "closing";
    }
    return "?";
}

DeviceLink::DeviceLink(LinkOptions options) : options_(std::move(options)), parser_(&watch_)
{
    worker_ = std::thread([this] { WorkerLoop(); });
    pthread_setname_np(worker_.native_handle(), "McuCmdThread");
}

DeviceLink::~DeviceLink()
{
    workerRunning_.store(false);
    (void)RequestClose();   // an exchange in flight ends at its next read slice
    queue_.WakeAll();
    exchange_.WakeWaiters();
    if (worker_.joinable())
        worker_.join();
    CloseHIDDevice(false);
}

template <LinkState From, LinkState To>
bool DeviceLink::Transit()
{
    static_assert(Allowed(From, To), "not a transition of LinkState");
    LinkState expected = From;
    return lifecycle_.compare_exchange_strong(expected, To);
}

bool DeviceLink::RequestClose()
{
    for (;;) {
        switch (lifecycle_.load()) {
        case LinkState::Closed: return false;
        case LinkState::Closing: return true;   // already asked: finished by whoever holds the lock next
        case LinkState::Open:
            if (Transit<LinkState::Open, LinkState::Closing>())
                return true;
            break;
        case LinkState::Opening:
            if (Transit<LinkState::Opening, LinkState::Closing>())
                return true;
            break;
        }
    }
}

int DeviceLink::Effective(int timeoutMs) const
{
    if (!options_.timeoutPolicy)
        return timeoutMs;
    return options_.timeoutPolicy(timeoutMs);
}

void DeviceLink::SetFrameSink(FrameSink *sink)
{
    if (exchange_.Acquire(milliseconds(0), kNoGiveUp) != ExchangeLock::Result::Acquired)
        return;
    ExchangeGuard guard(exchange_);
    watch_.SetTarget(sink ? sink : &decoder_);
}

bool DeviceLink::Open()
{
    if (exchange_.Acquire(milliseconds(Effective(kReplyTimeoutMs)), kNoGiveUp) != ExchangeLock::Result::Acquired)
        return false;
    ExchangeGuard guard(exchange_);
    // An open handle is closed first, and so is one whose close is pending.
    (void)RequestClose();
    CloseLocked(false);
    if (!Transit<LinkState::Closed, LinkState::Opening>()) {
        // Only Open leaves Closed, and it holds the lock: nothing else can be here.
        KX_LOG("link %s, not closed, when opening\n", LinkStateName(lifecycle_.load()));
        assert(false && "Open found the link neither closed nor closable");
        return false;
    }
    // A close asked meanwhile turned Opening into Closing: nothing was opened for it to close.
    auto failed = [this](HidOpenError error) {
        lastOpenError_.store(error);
        if (!Transit<LinkState::Opening, LinkState::Closed>())
            (void)Transit<LinkState::Closing, LinkState::Closed>();
        return false;
    };

    std::unique_ptr<HidDevice> device = options_.deviceFactory ? options_.deviceFactory() : nullptr;
    if (!device) {
        KX_LOG("unable to open device\n");
        return failed(HidOpenError::NotFound);
    }
    if (!device->Open(kAmplifierVendorId, kAmplifierProductId)) {
        const HidOpenError error = device->OpenError();
        if (error == HidOpenError::InitFailed) {
            KX_LOG("hid_init failed: %s\n", device->ErrorText().c_str());
            return failed(error);
        }
        KX_LOG("unable to open device\n");
        KX_LOG("hid error: %s\n", device->ErrorText().c_str());
        if (error == HidOpenError::NoPermission)
            KX_LOG("the amplifier is plugged in but its hidraw node cannot be opened: permission denied "
                   "(install the udev rule)\n");
        return failed(error);
    }

    int failures = 0;
    std::wstring text;
    text.reserve(255);
    if (device->ReadString(HidString::Manufacturer, text)) {
        KX_LOG("Manufacturer String: %s\n", ToUtf8(text).c_str());
    } else {
        ++failures;
        KX_LOG("Unable to read manufacturer string\n");
    }
    text.clear();
    if (device->ReadString(HidString::Product, text)) {
        KX_LOG("Product String: %s\n", ToUtf8(text).c_str());
    } else {
        ++failures;
        KX_LOG("Unable to read product string\n");
    }
    text.clear();
    if (device->ReadString(HidString::SerialNumber, text)) {
        KX_LOG("Serial Number String: (%d) %s\n", text.empty() ? 0 : static_cast<int>(text[0]),
               ToUtf8(text).c_str());
    } else {
        ++failures;
        KX_LOG("Unable to read serial number string\n");
    }
    text.clear();
    if (device->ReadString(HidString::Indexed1, text)) {
        KX_LOG("Indexed String 1: %s\n", ToUtf8(text).c_str());
    } else {
        ++failures;
        KX_LOG("Unable to read indexed string 1\n");
    }

    if (failures >= 3) {
        KX_LOG("read HID info error, unable open device correctly\n");
        device->Close();   // the handle we got is not kept, so it must not leak
        return failed(HidOpenError::DescriptorsFailed);
    }
    if (!device->SetNonBlocking(true))
        KX_LOG("hid_set_nonblocking failed: %s\n", device->ErrorText().c_str());

    device_ = std::move(device);
    // Bytes of the last connection, a frame cut by an unplug among them,
    // would otherwise take the first reply of this one for their rest.
    ring_.Clear();
    parser_.Reset();
    watch_.Forget();
    lastOpenError_.store(HidOpenError::None);
    // When a close was asked meanwhile the link stays Closing: that closer,
    // waiting for the lock, closes this handle next.
    (void)Transit<LinkState::Opening, LinkState::Open>();
    return true;
}

void DeviceLink::CloseHIDDevice(bool sayGoodbye)
{
    if (!RequestClose())
        return;
    exchange_.WakeWaiters();
    if (exchange_.Acquire(milliseconds(Effective(kReplyTimeoutMs)), kNoGiveUp) != ExchangeLock::Result::Acquired)
        return;
    ExchangeGuard guard(exchange_);
    // Only a close still pending is left to do: an Open that got the lock
    // first has done it already, and the link may be a newer connection now.
    CloseLocked(sayGoodbye);
}

void DeviceLink::CloseLocked(bool sayGoodbye)
{
    if (lifecycle_.load() != LinkState::Closing)
        return;
    if (sayGoodbye) {
        const CommandData goodbye = cmd::PC_Connect(0);   // no reply is read
        (void)WriteLocked(goodbye.type, goodbye.subcmd, goodbye.optype, goodbye.data.data(), goodbye.length, true);
    }
    if (device_) {
        device_->Close();
        device_.reset();
    }
    (void)Transit<LinkState::Closing, LinkState::Closed>();
    exchange_.WakeWaiters();
    KX_LOG("CloseHIDDevice!\n");
}

bool DeviceLink::SendCtrlCommand(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n,
                                 bool immediately, int timeoutMs)
{
    if (immediately)
        return Exchange(type, subcmd, optype, data, n, timeoutMs) == Outcome::Answered;
    if (!queueEnabled_.load())
        return false;
    CommandRecord record{type, subcmd, optype, std::vector<uint8_t>(data, data + n)};
    queue_.Push(std::move(record));
    return true;
}

ExchangeLock::Result DeviceLink::AcquireExchange(int readMs)
{
    // The write itself is bounded by the device; a little margin covers it.
    const milliseconds holdFor(readMs + kReadSliceMs + 100);
    return exchange_.Acquire(holdFor, milliseconds(Effective(kWriteWaitMs)),
                             [this] { return lifecycle_.load() != LinkState::Open; });
}

DeviceLink::Outcome DeviceLink::Exchange(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data,
                                         size_t n, int timeoutMs)
{
    KX_LOG("SendCtrlCommand timestart = %ld\n", TickMs());
    if (lifecycle_.load() != LinkState::Open)
        return Outcome::Gone;
    switch (AcquireExchange(timeoutMs > 0 ? Effective(timeoutMs) : 0)) {
    case ExchangeLock::Result::Acquired: break;
    case ExchangeLock::Result::TimedOut: KX_LOG("time out, break out send cmd!\n"); return Outcome::Busy;
    case ExchangeLock::Result::Cancelled: KX_LOG("mHidHandle is NULL, break out send cmd!\n"); return Outcome::Gone;
    }
    ExchangeGuard guard(exchange_);
    DrainLocked();
    if (!WriteLocked(type, subcmd, optype, data, n))
        return lifecycle_.load() == LinkState::Open && device_ ? Outcome::WriteFailed : Outcome::Gone;
    if (timeoutMs <= 0)
        return Outcome::Answered;
    watch_.Sent(type, subcmd, optype);
    watch_.Expect(type, subcmd, optype);
    const bool answered = ReadLocked(timeoutMs, true);
    watch_.Done();
    if (answered)
        return Outcome::Answered;
    return lifecycle_.load() == LinkState::Open ? Outcome::NoReply : Outcome::Gone;
}

void DeviceLink::DrainLocked()
{
    // A device that never stops sending cannot hold the write back for ever.
    constexpr int kMostStaleReports = 16;
    if (lifecycle_.load() != LinkState::Open || !device_)
        return;
    for (int i = 0; i < kMostStaleReports; ++i) {
        const int n = device_->ReadTimeout(receiveBuffer_.data(), kInputReportSize, 0);
        if (n <= 0)
            return;
        KX_LOG("a report came after its exchange ended (%d bytes)\n", n);
        TakeLocked(std::min(static_cast<size_t>(n), receiveBuffer_.size()));
    }
}

bool DeviceLink::WriteLocked(uint8_t type, uint8_t subcmd, uint8_t optype, const uint8_t *data, size_t n,
                             bool goodbye)
{
    KX_LOG("SendCtrlCommand Cmd:0x%02x, subcmd:0x%02x, optype:0x%02x, len:0x%02x\n", type, subcmd, optype,
           static_cast<unsigned>(n));
    Report report;
    if (!EncodeFrame(type, subcmd, optype, data, n, report))
        return false;
    if (diaglog::IsOn()) {
        KX_LOG("begain to write data to devices:\n");
        KX_LOG("%s\n", HexBytes(report.data(), report.size(), "%02x ").c_str());
    }
    KX_LOG("set WRITE_ROPRT = TRUE\n");
    const LinkState state = lifecycle_.load();
    if (!device_ || (state != LinkState::Open && !(goodbye && state == LinkState::Closing))) {
        KX_LOG("mHidHandle is NULL, can't send cmd\n");
        return false;
    }
    const int written = device_->Write(report.data(), report.size());
    const void *handle = device_.get();
    if (written < 0) {
        KX_LOG("Write HidDeviceObject = %p errot = %s\n", handle, device_->ErrorText().c_str());
        return false;
    }
    if (static_cast<size_t>(written) != report.size()) {
        // Part of a report is no command: the amplifier answers nothing to wait for.
        KX_LOG("Write HidDeviceObject = %p short write: %d of %zu bytes\n", handle, written, report.size());
        return false;
    }
    KX_LOG("write data ok! HidDeviceObject = %p\n", handle);
    return true;
}

bool DeviceLink::ReadHIDData(int timeoutMs)
{
    switch (AcquireExchange(Effective(timeoutMs))) {
    case ExchangeLock::Result::Acquired: break;
    case ExchangeLock::Result::TimedOut: KX_LOG("ReadHIDData: link busy, read skipped\n"); return false;
    case ExchangeLock::Result::Cancelled:
        KX_LOG("mHidHandle is NULL\n");
        lastReadLength_.store(0);
        return false;
    }
    ExchangeGuard guard(exchange_);
    return ReadLocked(timeoutMs, false);
}

bool DeviceLink::ReadLocked(int timeoutMs, bool forReply)
{
    const auto start = Clock::now();
    KX_LOG("ReadHIDData timestart = %ld\n", TickMs());
    auto handleGone = [this] { return lifecycle_.load() != LinkState::Open || !device_; };
    auto endNoHandle = [this] {
        KX_LOG("mHidHandle is NULL\n");
        lastReadLength_.store(0);
        return false;
    };
    if (handleGone())
        return endNoHandle();

    const auto deadline = start + milliseconds(Effective(timeoutMs));
    bool arrived = false;
    int n = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        const int slice = static_cast<int>(std::max<long long>(0, std::min<long long>(left, kReadSliceMs)));
        n = device_->ReadTimeout(receiveBuffer_.data(), kInputReportSize, slice);
        if (handleGone())
            return endNoHandle();
        if (n > 0) {
            arrived = true;
            const size_t count = std::min(static_cast<size_t>(n), receiveBuffer_.size());
            lastReadLength_.store(static_cast<int>(count));
            TakeLocked(count);
            // A frame cut over two reports is read to its end, and a report
            // that did not hold the reply is not taken for it.
            if (forReply ? watch_.Seen() : parser_.index() == 0)
                break;
        }
        if (Clock::now() >= deadline)
            break;
        if (n < 0)   // a vanished device fails at once; do not spin flat out until the deadline
            std::this_thread::sleep_for(milliseconds(1));
    }
    KX_LOG("ReadHIDData done timeend-timestart = %ld\n",
           static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count()));
    KX_LOG("ReadHIDData NumberOfBytesRead = %d\n", std::max(n, 0));
    if (n <= 0 && !arrived)
        lastReadLength_.store(0);
    return forReply ? watch_.Seen() : arrived;
}

void DeviceLink::TakeLocked(size_t count)
{
    if (diaglog::IsOn())
        KX_LOG("read data: %s\n", HexBytes(receiveBuffer_.data(), count, "%02x ").c_str());
    for (size_t i = 0; i < count; ++i)
        ring_.Put(receiveBuffer_[i]);
    while (!ring_.Empty())
        parser_.Feed(ring_.Take());
}

void DeviceLink::WorkerLoop()
{
    KX_LOG("McuCmdThread start\n");
    while (workerRunning_.load()) {
        std::optional<CommandRecord> record = queue_.PopFor(milliseconds(kWorkerPollMs));
        if (!record)
            continue;
        LogCommand("get mcmd", *record);
        delivering_.store(true);
        Deliver(std::move(*record));
        delivering_.store(false);
        workerExchanges_.fetch_add(1);
    }
    for (CommandRecord &record : queue_.TakeAll())
        LogCommand("get mcmd", record);   // discarded unsent; the record frees its payload
    KX_LOG("McuCmdThread end\n");
}

void DeviceLink::Deliver(CommandRecord record)
{
    int unanswered = 0;
    for (;;) {
        const Outcome outcome = Exchange(record.type, record.subcmd, record.optype, record.payload.data(),
                                         record.payload.size(), kReplyTimeoutMs);
        if (outcome == Outcome::Answered)
            return;
        if (!workerRunning_.load())
            return;   // the link is being destroyed: nobody is left to tell
        const bool open = lifecycle_.load() == LinkState::Open;
        if (outcome == Outcome::Busy && open) {
            // Another exchange kept the link past its time: this edit waits
            // for the link to be free rather than being dropped.
            KX_LOG("subcmd 0x%02x waits for the link to be free\n", record.subcmd);
            continue;
        }
        if ((outcome == Outcome::NoReply || outcome == Outcome::WriteFailed) && open &&
            ++unanswered < kQueuedEditAttempts) {
            KX_LOG("subcmd 0x%02x was not answered; sent again\n", record.subcmd);
            continue;
        }
        break;
    }
    KX_LOG("subcmd 0x%02x did not reach the amplifier; the main window is told\n", record.subcmd);
    (void)PostMessage(windows_.main.load(), WM_EDIT_NOT_SENT, 0, 0, std::make_unique<UnsentEdit>(std::move(record)));
}

} // namespace kx

// Bytes from the amplifier, as the link receives them: reports of any size
// into the receive ring, through the frame parser, to the reply decoders,
// which post what they decode.
//
// Input: [format][n][n read sizes][bytes...]. The format byte sets what the
// decoders are told about the amplifier (bit 0: two-byte trims, bit 1: wide
// mix masks, bits 2..6: output channels, bit 7: no windows to post to).
// The read sizes (each modulo 65; 0 is a read that timed out) are used in
// turn; with none every read is a full report.
//
// Besides the sanitizers' checks: the same bytes fed in one piece must post
// the same messages, since a frame does not care how the USB reads cut it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "link/byte_ring.h"
#include "link/device_state.h"
#include "link/frame.h"
#include "link/frame_parser.h"
#include "link/link_windows.h"
#include "link/reply_decoder.h"
#include "platform/core/message_bus.h"

namespace {

struct Posted {
    uint32_t id;
    uintptr_t wParam;
    intptr_t lParam;
    const std::type_info *record;
    bool operator==(const Posted &o) const
    {
        return id == o.id && wParam == o.wParam && lParam == o.lParam && *record == *o.record;
    }
};

class Capture : public kx::MessageSink {
public:
    void Deliver(kx::PostedMessage m) override
    {
        const kx::MessageRecord *r = m.record.get();
        log->push_back({m.id, m.wParam, m.lParam, r ? &typeid(*r) : &typeid(void)});
    }
    std::vector<Posted> *log = nullptr;
};

struct Windows {
    Capture sink;
    kx::WindowHandle main, scene, memory;
    Windows()
    {
        main = kx::RegisterWindow(&sink);
        scene = kx::RegisterWindow(&sink);
        memory = kx::RegisterWindow(&sink);
    }
};

Windows &windows()
{
    static Windows w;
    return w;
}

// One connection's worth of reading, decoding into `log`.
struct Receiver {
    kx::DeviceState state;
    kx::LinkWindows targets;
    kx::ReplyDecoder decoder{state, targets};
    kx::FrameParser parser{&decoder};
    kx::ByteRing ring;

    explicit Receiver(uint8_t format)
    {
        state.trim_two_byte.store(format & 1);
        state.mix_format.store(format & 2 ? 9 : 4);
        state.output_channel_count.store((format >> 2) & 0x1F);
        if (!(format & 0x80)) {
            targets.main.store(windows().main);
            targets.scene.store(windows().scene);
            targets.memory.store(windows().memory);
        }
    }

    // What the link does with each report it reads.
    void Read(const uint8_t *bytes, size_t count)
    {
        std::array<uint8_t, kx::kReportSize> report{};
        std::memcpy(report.data(), bytes, count);
        for (size_t i = 0; i < count; ++i)
            ring.Put(report[i]);
        while (!ring.Empty())
            parser.Feed(ring.Take());
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kx::fuzz::LogIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t format = data[0];
    const size_t sizeCount = std::min<size_t>(data[1] % 16, size - 2);
    const uint8_t *sizes = data + 2;
    const uint8_t *bytes = sizes + sizeCount;
    const size_t length = size - 2 - sizeCount;

    std::vector<Posted> split, whole;
    Capture &sink = windows().sink;

    sink.log = &split;
    size_t at = 0;
    {
        Receiver rx(format);
        for (size_t read = 0; at < length; ++read) {
            const size_t want = sizeCount ? sizes[read % sizeCount] % (kx::kInputReportSize + 1)
                                          : kx::kInputReportSize;
            if (read > 4 * length + 16)
                break;  // only timed-out reads: the link would have given up long ago
            const size_t n = std::min(want, length - at);
            if (n > 0)
                rx.Read(bytes + at, n);
            at += n;
        }
    }

    sink.log = &whole;
    {
        Receiver rx(format);
        rx.parser.Feed(bytes, at);
    }
    sink.log = nullptr;

    if (split != whole)
        kx::fuzz::Broken("the read sizes changed what the replies posted");
    return 0;
}

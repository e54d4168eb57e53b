#pragma once
// Every report that crosses the simulated wire, one line each:
//
//   [   0.012345] OUT 00 aa 55 03 01 02 66 94 00 ...
//   [   0.013456] IN  aa 55 04 01 02 dd 05 ...
//
// Seconds since the capture was switched on; OUT is panel to amplifier (65
// bytes with the report id), IN is amplifier to panel (64 bytes).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kx::sim {

enum class WireDirection { Out, In };

class WireCapture {
public:
    WireCapture() = default;
    ~WireCapture();
    WireCapture(const WireCapture &) = delete;
    WireCapture &operator=(const WireCapture &) = delete;

    // Each line (with its newline) also goes to the writer when one is set,
    // e.g. one that appends to a file.
    using LineWriter = std::function<void(const std::string &line)>;

    void Enable(bool on);
    bool Enabled() const;
    void SetWriter(LineWriter writer);
    // Switches the capture on and appends every line to this file (the
    // panel's demo mode offers it to users). False when it cannot be opened.
    [[nodiscard]] bool StartFile(const std::string &path);

    void Record(WireDirection direction, const uint8_t *bytes, size_t length);

    // The most recent lines (at most kMaxKeptLines are kept).
    static constexpr size_t kMaxKeptLines = 20000;
    std::vector<std::string> Lines() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::chrono::steady_clock::time_point start_{};
    LineWriter writer_;
    std::FILE *file_ = nullptr;
    std::vector<std::string> lines_;
};

// A writer appending to an open stdio stream (flushed per line).
WireCapture::LineWriter StreamWriter(std::FILE *stream);

} // namespace kx::sim

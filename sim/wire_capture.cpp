/*
 * Formats each report crossing the simulated wire as a timestamped hex line, keeps the latest
 * lines in memory and hands each to an optional writer; StartFile points that writer at an
 * appended file the capture owns and closes.
 */
#include "sim/wire_capture.h"

namespace kx::sim {

WireCapture::~WireCapture()
{
    if (file_)
        std::fclose(file_);
}

bool WireCapture::StartFile(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "a");
    // The old file is closed and the writer replaced under one lock, so Record never writes
    // through a closed stream.
    if (!file)
        return false;
    {
        std::lock_guard lock(mutex_);
        if (file_)
            std::fclose(file_);
        file_ = file;
        writer_ = StreamWriter(file);
    }
    Enable(true);
    return true;
}

void WireCapture::Enable(bool on)
{
    std::lock_guard lock(mutex_);
    // Times restart only when the capture goes from off to on.
    if (on && !enabled_)
        start_ = std::chrono::steady_clock::now();
    enabled_ = on;
}

bool WireCapture::Enabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

void WireCapture::SetWriter(LineWriter writer)
{
    std::lock_guard lock(mutex_);
    writer_ = std::move(writer);
}

void WireCapture::Record(WireDirection direction, const uint8_t *bytes, size_t length)
{
    std::lock_guard lock(mutex_);
    if (!enabled_)
        return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char head[40];
    std::snprintf(head, sizeof head, "[%11.6f] %s", seconds, direction == WireDirection::Out ? "OUT" : "IN ");
    std::string line = head;
    line.reserve(line.size() + length * 3 + 1);
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < length; ++i) {
        line += ' ';
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 0x0F];
    }
    line += '\n';
    // The writer runs under the mutex, so lines from the write and read threads never interleave
    // in the file.
    if (writer_)
        writer_(line);
    // At 20000 lines the oldest 10000 go, leaving 10001 after this push.
    if (lines_.size() >= kMaxKeptLines)   // a long demo session must not grow without bound
        lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 2);
    lines_.push_back(std::move(line));
}

std::vector<std::string> WireCapture::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void WireCapture::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

WireCapture::LineWriter StreamWriter(std::FILE *stream)
{
    return [stream](const std::string &line) {
        std::fwrite(line.data(), 1, line.size(), stream);
        std::fflush(stream);
    };
}

} // namespace kx::sim

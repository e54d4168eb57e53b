#include "platform/log/diag_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace diaglog {
namespace {

std::mutex g_writeLock;          // one writer at a time
std::atomic<std::FILE *> g_file{nullptr};
std::atomic<bool> g_consoleEcho{true};
std::atomic<int> g_callCounter{0};

constexpr int kFlushEvery = 10;  // flush when the counter has passed this

// Length of a UTF-8 text cut to at most `limit` bytes without leaving a
// partial character at the end (the formatter may have cut one in half).
int CutAtCharBoundary(const char *text, int length, int limit)
{
    if (length <= limit)
        return length;
    int lead = limit - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    const unsigned char first = static_cast<unsigned char>(text[lead]);
    const int charBytes = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return lead + charBytes <= limit ? limit : lead;
}

constexpr int kStampBytes = 15;  // "[hh:mm:ss.mmm] "

// Called under g_writeLock. The exchange with the amplifier logs a dozen
// lines each: the local time of day is worked out once a second, not per line.
void FormatStamp(char *out)
{
    using namespace std::chrono;
    static std::time_t lastSecond = -1;
    static char hms[9] = "00:00:00";
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    if (seconds != lastSecond) {
        std::tm local{};
        localtime_r(&seconds, &local);
        std::snprintf(hms, sizeof hms, "%02u:%02u:%02u", unsigned(local.tm_hour) % 24u, unsigned(local.tm_min) % 60u,
                      unsigned(local.tm_sec) % 61u);
        lastSecond = seconds;
    }
    const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    out[0] = '[';
    std::memcpy(out + 1, hms, 8);
    out[9] = '.';
    out[10] = char('0' + millis / 100);
    out[11] = char('0' + millis / 10 % 10);
    out[12] = char('0' + millis % 10);
    out[13] = ']';
    out[14] = ' ';
}

// Stamp and message go out as one piece: one write to the console (which
// is unbuffered) instead of two.
void WriteBoth(std::FILE *file, const char *text, int length)
{
    if (length <= 0)
        return;
    if (g_consoleEcho.load(std::memory_order_relaxed))
        std::fwrite(text, 1, static_cast<size_t>(length), stderr);
    std::fwrite(text, 1, static_cast<size_t>(length), file);
}

} // namespace

bool Start(const std::string &filePath)
{
    std::lock_guard<std::mutex> lock(g_writeLock);
    if (std::FILE *old = g_file.exchange(nullptr))
        std::fclose(old);
    g_callCounter = 0;
    std::FILE *file = std::fopen(filePath.c_str(), "wb");
    if (!file)
        return false;
    g_file = file;
    return true;
}

void Close()
{
    std::lock_guard<std::mutex> lock(g_writeLock);
    if (std::FILE *old = g_file.exchange(nullptr)) {
        std::fflush(old);
        std::fclose(old);
    }
}

bool IsOn()
{
    return g_file.load(std::memory_order_acquire) != nullptr;
}

int LogV(const char *format, va_list args)
{
    if (!g_file.load(std::memory_order_acquire)) {
        g_callCounter.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    // The stamp goes in front, filled in under the lock so that stamps
    // follow the order of the lines.
    char line[kStampBytes + kMaxMessageBytes + 1];
    char *message = line + kStampBytes;
    va_list copy;
    va_copy(copy, args);
    const int wanted = std::vsnprintf(message, kMaxMessageBytes + 1, format, copy);
    va_end(copy);
    if (wanted < 0)
        return 0;
    const int length = CutAtCharBoundary(message, wanted, kMaxMessageBytes);

    std::lock_guard<std::mutex> lock(g_writeLock);
    std::FILE *file = g_file.load(std::memory_order_relaxed);
    if (!file)  // closed while we formatted
        return 0;
    FormatStamp(line);
    WriteBoth(file, line, kStampBytes + length);
    if (g_callCounter.load(std::memory_order_relaxed) > kFlushEvery) {
        std::fflush(file);
        g_callCounter.store(0, std::memory_order_relaxed);
    }
    g_callCounter.fetch_add(1, std::memory_order_relaxed);
    return length;
}

int Log(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = LogV(format, args);
    va_end(args);
    return n;
}

Line &Line::Add(const char *format, ...)
{
    // Past the limit the message is cut anyway.
    if (!IsOn() || text_.size() > static_cast<size_t>(kMaxMessageBytes))
        return *this;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int wanted = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (wanted > 0) {
        const size_t old = text_.size();
        text_.resize(old + static_cast<size_t>(wanted) + 1);
        std::vsnprintf(text_.data() + old, static_cast<size_t>(wanted) + 1, format, args);
        text_.resize(old + static_cast<size_t>(wanted));
    }
    va_end(args);
    return *this;
}

int Line::Write()
{
    std::string text;
    text.swap(text_);
    return Log("%s", text.c_str());
}

void SetConsoleEcho(bool on) { g_consoleEcho = on; }

} // namespace diaglog

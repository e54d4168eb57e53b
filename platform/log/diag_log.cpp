#include "platform/log/diag_log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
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

int FormatStamp(char *out, size_t size)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return std::snprintf(out, size, "[%02d:%02d:%02d.%03d] ", local.tm_hour, local.tm_min, local.tm_sec, millis);
}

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

    char message[kMaxMessageBytes + 1];
    va_list copy;
    va_copy(copy, args);
    const int wanted = std::vsnprintf(message, sizeof message, format, copy);
    va_end(copy);
    if (wanted < 0)
        return 0;
    const int length = CutAtCharBoundary(message, wanted, kMaxMessageBytes);

    std::lock_guard<std::mutex> lock(g_writeLock);
    std::FILE *file = g_file.load(std::memory_order_relaxed);
    if (!file)  // closed while we formatted
        return 0;
    char stamp[32];
    WriteBoth(file, stamp, FormatStamp(stamp, sizeof stamp));
    WriteBoth(file, message, length);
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

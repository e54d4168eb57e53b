#pragma once
// Process-wide diagnostic log for field support.
//
// Off unless Start() was called (start-up does so when "savelog.ini" exists).
// While off, a call costs one test and one increment. While on, every call
// writes one message to standard error and to the log file, prefixed with
// "[hh:mm:ss.mmm] ". All text is UTF-8 and is written byte for byte; callers
// end their lines with "\n". A line made of several pieces is put together
// in a Line and written by one call: the stamp is decided per call, never by
// state another thread could be changing meanwhile.
#include <cstdarg>
#include <string>

namespace diaglog {

// Longest message one call writes, in bytes; longer ones are cut at a
// character boundary.
inline constexpr int kMaxMessageBytes = 1535;

// Opens (truncating) the log file. Returns false and leaves the log off when
// the file cannot be opened. Calling it again switches to the new file.
bool Start(const std::string &filePath);

// Flushes and closes the file; the log is off afterwards.
void Close();

bool IsOn();

// printf-style; returns the number of bytes written for the message (0 when off).
int Log(const char *format, ...) __attribute__((format(printf, 1, 2)));
int LogV(const char *format, va_list args);

// One line put together from several pieces (a byte dump, a list) and
// written by a single call: stamped once, and no other thread's line can
// land between its pieces.
class Line {
public:
    // printf-style; adds nothing while the log is off.
    Line &Add(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Writes what was added as one message (cut like any other) and starts
    // over; returns the number of bytes written (0 when off).
    int Write();

private:
    std::string text_;
};

// The console half; tests switch it off to keep their output readable.
void SetConsoleEcho(bool on);

} // namespace diaglog

// Short form used throughout the program.
#define KX_LOG(...) ::diaglog::Log(__VA_ARGS__)

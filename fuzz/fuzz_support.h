#pragma once
// What every fuzz target shares.
#include <cstdlib>
#include <cstdio>

#include "platform/log/diag_log.h"

namespace kx::fuzz {

// The diagnostic log on, into nothing: its lines format the very bytes
// being read, so they run too, but nobody has to read them.
inline void LogIntoNothing()
{
    diaglog::SetConsoleEcho(false);
    if (!diaglog::Start("/dev/null"))
        std::fprintf(stderr, "fuzz: the diagnostic log did not start; its lines go unexercised\n");
}

// A property the code must keep broke: report it and stop, so libFuzzer
// keeps the input as a crash.
[[noreturn]] inline void Broken(const char *what)
{
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::abort();
}

} // namespace kx::fuzz

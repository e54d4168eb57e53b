#pragma once
// Faults the simulated amplifier can be told to show. Counters apply to the
// next N reply frames (or written reports) and count down; a large N means
// "always".
namespace kx::sim {

struct SimFaults {
    int writeLatencyMs = 1;        // per report written (USB full-speed interrupt endpoint: 1 ms polls)
    int readLatencyMs = 1;         // before each reply report can be read
    int faultEvery = 0;            // > 0: the reply faults below hit only every n-th reply frame
                                   // (frames 1..n-1 pass clean), so a long session can run with them
    int dropReplies = 0;           // reply frames that never come
    int corruptChecksums = 0;      // reply frames whose checksum byte is wrong
    int splitReplies = 0;          // reply frames cut over two reports
    int noiseBytes = 0;            // junk bytes in front of every reply frame
    int shortWrites = 0;           // written reports that go only half way: the write returns
                                   // fewer bytes than the report and no command is taken
    int unplugAfterWrites = -1;    // >= 0: unplug when that many more reports have been written,
                                   // after taking the command and before answering it
    int unplugAfterReads = -1;     // >= 1: unplug right after the n-th next report was read, so a
                                   // reply split over two reports is cut half way
    int dspOffReports = 0;         // answers followed by the amplifier's own report that its
                                   // processor went off (DSP status 0)
    bool denyPermission = false;   // present, but opening fails as for a node without access rights
    bool failDescriptorStrings = false;   // every descriptor string read fails
};

} // namespace kx::sim

// The one-line progress indicator shown on a terminal while a long render runs.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace morsello {

struct ProgressLine {
    std::ostream& out;
    int32_t rate;          // output frames per second, to show the length in seconds
    int lastPercent = -1;  // the line is redrawn only when the percentage changes
};

// Worth showing only for renders longer than a second of output.
inline bool WantsProgress(int64_t framesTotal, int32_t rate) { return framesTotal > rate; }

void ShowProgress(ProgressLine& line, int64_t framesDone, int64_t framesTotal);

// Ends the line once the render is over, however far it got.
void EndProgress(ProgressLine& line);

// The --stats report after the program's name: seconds of sound rendered per second spent
// rendering them, e.g. "10.0 s of sound in 0.52 s, real-time factor 19.2".
std::string StatsLine(int64_t framesRendered, int32_t rate, double renderSeconds);

}  // namespace morsello

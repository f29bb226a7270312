// The one-line progress indicator shown on a terminal while a long render runs.
#pragma once

#include <cstdint>
#include <ostream>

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

}  // namespace morsello

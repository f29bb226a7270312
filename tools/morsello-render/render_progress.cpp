// Redraws the progress line in place with a carriage return.
#include "morsello-render/render_progress.h"

#include <cstdio>

#include "morsello-render/outcome.h"

namespace morsello {

// Formats what a render tells the person waiting: a percentage redrawn over itself while buffers
// are done, the newline that closes it, and a summary of speed. ShowProgress and EndProgress share
// line.lastPercent, where -1 means nothing has been drawn yet.
void ShowProgress(ProgressLine& line, int64_t framesDone, int64_t framesTotal) {
    // Multiplying first keeps the fraction: 4096 of 221184 frames gives 1, not 0. framesTotal must
    // not be zero.
    const int percent = static_cast<int>(framesDone * 100 / framesTotal);
    if (percent == line.lastPercent) return;
    line.lastPercent = percent;
    char text[96];
    std::snprintf(text, sizeof text, "\r%.*s: %3d%% of %.1f s", static_cast<int>(kProgramName.size()),
                  kProgramName.data(), percent,
                  static_cast<double>(framesTotal) / line.rate);
    // Without a newline the text could sit in the stream's buffer, hence the flush.
    line.out << text << std::flush;
}

void EndProgress(ProgressLine& line) {
    // A line that was never drawn needs no newline.
    if (line.lastPercent >= 0) line.out << '\n';
}

std::string StatsLine(int64_t framesRendered, int32_t rate, double renderSeconds) {
    const double sound = static_cast<double>(framesRendered) / rate;
    char text[160];
    if (renderSeconds > 0.0)
        std::snprintf(text, sizeof text, "%.1f s of sound in %.3g s, real-time factor %.3g", sound, renderSeconds,
                      sound / renderSeconds);
    else
        std::snprintf(text, sizeof text, "%.1f s of sound, no time measured", sound);
    return text;
}

}  // namespace morsello

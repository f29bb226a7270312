// Smoothing of the render load and the text of its status pane.
#include "output/render_load.h"

#include <cmath>
#include <cstdio>

#include "resources/strings.h"

namespace morsello {

// Turns render times into a smoothed load and decides when its text needs showing. NoteRenderTime
// feeds the average and the frame count that RenderLoadDue reads; StartLoadCount clears both.
void StartLoadCount(RenderLoad& load, int64_t deviceUnderruns) {
    load = RenderLoad{};
    load.underrunsAtPlay = deviceUnderruns;
}

void NoteRenderTime(RenderLoad& load, int64_t renderNanoseconds, int32_t bufferFrames, int32_t rate) {
    if (bufferFrames <= 0 || rate <= 0) return;
    // 441 frames at 44100 last 10 ms; rendered in 2.5 ms they give 0.25, which lifts a smoothed
    // load of 0 to 0.025.
    const double bufferNanoseconds = 1e9 * bufferFrames / rate;
    const double now = static_cast<double>(renderNanoseconds) / bufferNanoseconds;
    load.smoothed += kLoadSmoothing * (now - load.smoothed);
    load.framesSinceShown += bufferFrames;
}

std::string RenderLoadText(double load, int64_t underruns) {
    char text[96];
    std::snprintf(text, sizeof text, LoadString(kTextRenderLoad).data(), static_cast<int>(std::lround(load * 100)),
                  static_cast<long long>(underruns));
    return text;
}

bool RenderLoadDue(RenderLoad& load, int32_t rate, int64_t deviceUnderruns, std::string& text) {
    const int64_t underruns = deviceUnderruns - load.underrunsAtPlay;
    // With shownUnderruns at -1 after a start, a count of 0 already differs, so the first call
    // does not wait.
    if (underruns == load.shownUnderruns && load.framesSinceShown < rate / 4) return false;
    load.framesSinceShown = 0;
    load.shownUnderruns = underruns;
    std::string now = RenderLoadText(load.smoothed, underruns);
    if (now == load.shown) return false;
    load.shown = now;
    text = std::move(now);
    return true;
}

}  // namespace morsello

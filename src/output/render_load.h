// The render load shown while playing: time spent rendering a buffer over the time it plays,
// smoothed, and the device's underruns since Play.
#pragma once

#include <cstdint>
#include <string>

namespace morsello {

constexpr int kTextRenderLoad = 5050;  // "Load %d%%, %lld xruns": the underruns since Play

struct RenderLoad {
    double smoothed = 0.0;          // render time / buffer duration; 1.0: rendering takes as long as playing
    int64_t underrunsAtPlay = 0;    // the device's count when playback started
    int64_t framesSinceShown = 0;   // output frames rendered since the pane was last looked at
    int64_t shownUnderruns = -1;    // the count in the pane's text; -1: nothing shown since Play
    std::string shown;              // the pane's text
};

// Weight of the newest buffer in the smoothed load: about the last ten buffers count.
constexpr double kLoadSmoothing = 0.1;

// A play start: the load counts from 0 and the underruns from the device's count now.
void StartLoadCount(RenderLoad& load, int64_t deviceUnderruns);

void NoteRenderTime(RenderLoad& load, int64_t renderNanoseconds, int32_t bufferFrames, int32_t rate);

// The pane's text for a load (rounded to a whole percent) and an underrun count.
std::string RenderLoadText(double load, int64_t underruns);

// Whether the pane needs a new text, and which: at once when the underrun count changed, otherwise
// at most four times per second of sound, and only when the text differs.
bool RenderLoadDue(RenderLoad& load, int32_t rate, int64_t deviceUnderruns, std::string& text);

}  // namespace morsello

// The 28 vertical sliders: their geometry, what each scroll step does, and moves made for others.
#pragma once

#include <cstdint>
#include <optional>

#include "params/slider_table.h"

namespace morsello {

struct Instrument;
struct PlatformSeam;

// Scroll steps of a vertical slider, numbered as the desktop's scroll bars number them.
enum class ScrollCode : int32_t {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8,  // the user let go of the slider
    Count
};

constexpr int32_t kSliderPage = 5;
// Paging down at the bottom reaches three positions past the last one the thumb can show,
// which gives values down to min - 3.
constexpr int32_t kPositionsPastBottom = 3;

// Window messages 2524 + index move a slider on screen for the MIDI input; 2552 names none.
constexpr int kFirstMidiSliderMessage = 2524;
constexpr int kLastMidiSliderMessage = 2552;

struct SliderGeometry {
    int32_t minimum;   // the row's min, at the top
    int32_t maximum;   // the row's max + 3
    int32_t page;
    int32_t position;  // at start: the row's defaultPos
};

SliderGeometry InitialSliderGeometry(ParamId id);

// The thumb stays between minimum and maximum - page + 1, that is min .. max - 1; a position
// outside that span is drawn at its nearest end.
int32_t DrawnPosition(const SliderGeometry& geometry, int32_t position);

constexpr int SliderControlId(ParamId id) { return kFirstSliderId + Index(id); }
std::optional<ParamId> SliderParam(int controlId);

// One scroll step on a slider whose position is now `position`; thumbPosition is the thumb's
// place for ThumbTrack. A move sets the parameter from the new position (its default position
// while Shift is down), writes the position back and shows the readout; EndScroll shows the
// slider's help text. Returns 0 after a move and 1 otherwise.
int OnSliderScroll(Instrument& instrument, int controlId, ScrollCode code, int32_t position,
                   int16_t thumbPosition = 0);

// Moves a slider on screen without touching its parameter (MIDI, patch recall).
void MoveSlider(const PlatformSeam& seam, ParamId id, int32_t position);

// A MIDI slider message with the new position; the window has already dropped older waiting
// messages of the same number.
void OnMidiSliderMessage(const PlatformSeam& seam, int message, int32_t position);

}  // namespace morsello

// Slider scroll steps turned into parameter targets, slider positions and status texts.
#include "params/slider_logic.h"

#include <algorithm>

#include "app/instrument.h"
#include "params/readouts.h"
#include "resources/strings.h"

namespace morsello {

namespace {

// The position a scroll step asks for, or nothing for the steps that do not move the slider.
std::optional<int32_t> ScrolledPosition(ScrollCode code, int32_t position, int32_t page, int16_t thumbPosition) {
    switch (code) {
        // Up steps lower the position and so raise the value, because ValueFromPosition turns the
        // scale upside down.
        case ScrollCode::LineUp: return position - 1;
        case ScrollCode::LineDown: return position + 1;
        case ScrollCode::PageUp: return position - page;
        case ScrollCode::PageDown: return position + page;
        case ScrollCode::ThumbTrack: return thumbPosition;
        // ThumbPosition, Top and Bottom end here, so they change neither the parameter nor the
        // thumb.
        default: return std::nullopt;
    }
}

}  // namespace

SliderGeometry InitialSliderGeometry(ParamId id) {
    const SliderSpec& row = SliderTable[Index(id)];
    return {row.min, row.max + kPositionsPastBottom, kSliderPage, row.defaultPos};
}

int32_t DrawnPosition(const SliderGeometry& geometry, int32_t position) {
    // For LoopStart the range is 0 to 4099 with a page of 5, so its default position 4096 is drawn
    // at 4095.
    return std::clamp(position, geometry.minimum, geometry.maximum - geometry.page + 1);
}

std::optional<ParamId> SliderParam(int controlId) {
    const int index = controlId - kFirstSliderId;
    // Ids 1500 to 1527 pass; the check keeps the cast result a valid index into SliderTable.
    if (index < 0 || index >= kParamCount) return std::nullopt;
    return static_cast<ParamId>(index);
}

int OnSliderScroll(Instrument& instrument, int controlId, ScrollCode code, int32_t position,
                   int16_t thumbPosition) {
    const PlatformSeam& seam = instrument.platform;
    const std::optional<ParamId> id = SliderParam(controlId);
    if (!id) return 1;
    if (code == ScrollCode::EndScroll) {
        // Sent when the user lets go, so the help of the slider last touched stays in view.
        SetStatusText(seam, kMessagePane, LoadString(controlId));
        return 1;
    }
    const SliderGeometry geometry = InitialSliderGeometry(*id);
    const std::optional<int32_t> asked = ScrolledPosition(code, position, geometry.page, thumbPosition);
    if (!asked) return 1;

    // The default skips the clamp on purpose: LoopLength's is 0, below its minimum of 1, and must
    // give 1 + 4096 - 0 = 4097.
    const int32_t moved = IsKeyDown(seam, Key::Shift) ? geometry.position
                                                      : std::clamp(*asked, geometry.minimum, geometry.maximum);
    // The value comes from the position before DrawnPosition narrows it. Paging down LoopStart
    // from 4095 asks for 4100, is held at 4099 and sets -3, while the thumb stays at 4095.
    SetFromSlider(instrument.params, *id, ValueFromPosition(*id, moved), Clock(instrument));
    SetSliderPosition(seam, controlId, DrawnPosition(geometry, moved));
    // The readout is computed from the store's targets, so it has to follow SetFromSlider.
    ShowReadout(instrument, *id);
    return 0;
}

void MoveSlider(const PlatformSeam& seam, ParamId id, int32_t position) {
    SetSliderPosition(seam, SliderControlId(id), DrawnPosition(InitialSliderGeometry(id), position));
}

void OnMidiSliderMessage(const PlatformSeam& seam, int message, int32_t position) {
    const int index = message - kFirstMidiSliderMessage;
    // Message 2552 gives index 28, one past ChangeTime, and is dropped here.
    if (index < 0 || index >= kParamCount) return;
    MoveSlider(seam, static_cast<ParamId>(index), position);
}

}  // namespace morsello

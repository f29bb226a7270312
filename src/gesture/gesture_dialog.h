// The gesture window's logic: opening with the pre-gesture snapshot, the marker under the mouse
// and the keys, the corner lists, Play, Record and Close.
#pragma once

#include <cstdint>

#include "app/instrument.h"
#include "gesture/gesture_state.h"

namespace morsello {

// The defaultBank's scratch patches.
constexpr int kPreGesturePatch = 1;   // the targets as they were when the window opened
constexpr int kGestureResultPatch = 2; // the targets when the window closed with Shift

// The area's edges in pixels of the dialog's client area: the marker's range, the pointer's
// bounds and the marker's first place (left + 7, top + 7) follow from them.
GestureGeometry GeometryOf(int32_t left, int32_t top, int32_t right, int32_t bottom);

// Opening: the 28 targets into the pre-gesture patch, the lists from every stored slot of the
// eight banks in bank and slot order, the first four of them on the corners (the rest on
// "Default"), and the marker at its first place.
void OpenGestureWindow(Instrument& instrument, GestureDialog& dialog, const GestureGeometry& area);

// The marker centred on a point (pixels of the dialog's client area), held inside the area;
// sets the moved flag.
void MoveMarkerTo(GestureDialog& dialog, int32_t x, int32_t y);

// The left button: a press inside the area (left < x <= right, top < y <= bottom) while not
// dragging starts a drag there; moves while dragging follow it; the release ends it. Each
// returns whether the marker moved.
bool GesturePressed(GestureDialog& dialog, int32_t x, int32_t y);
bool GestureDragged(GestureDialog& dialog, int32_t x, int32_t y);
bool GestureReleased(GestureDialog& dialog, int32_t x, int32_t y);

// The arrow keys: the marker moves by (dx, dy) pixels, held inside the area, as if the
// pointer had moved with it.
void NudgeMarker(GestureDialog& dialog, int32_t dx, int32_t dy);

// A corner list's choice (list 2011 to 2014, item number): the corner takes that item's patch.
// Nothing is blended until the marker moves again or Play starts.
void GestureListChosen(GestureDialog& dialog, int controlId, int32_t item);

// Play (2031), Record (2032) and Close (2, with Shift keeping the blend) by control id.
void OnGestureControl(Instrument& instrument, GestureDialog& dialog, int controlId);

}  // namespace morsello

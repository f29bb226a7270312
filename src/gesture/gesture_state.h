// What the gesture window keeps while it is open: the area's pixel geometry, the marker, the
// corner patches and the items of its four lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morsello {

struct Instrument;

// Control ids of the window; its Play and Record switches are kGesturePlayControl (2031) and
// kGestureRecordControl (2032).
constexpr int kTopLeftList = 2011;  // the corner lists 2011 to 2014, in corner order
constexpr int kGestureClose = 2;    // "&Close", Escape and the close box

// Corners in list order: top-left, top-right, bottom-left, bottom-right.
constexpr int kCornerCount = 4;
constexpr int CornerList(int corner) { return kTopLeftList + corner; }

// A stored patch: 0 is the Default Patch; otherwise the high byte is the bank index + 1 (1 to 8
// for banks A to H) and the low byte the patch index 0 to 19 in that bank.
using PatchRef = uint16_t;
constexpr PatchRef kDefaultPatchRef = 0;
constexpr PatchRef MakePatchRef(int bank, int patch) { return static_cast<PatchRef>(((bank + 1) << 8) | patch); }

// "Default" and every slot of the eight banks.
constexpr int kMaxGestureItems = 161;

constexpr int32_t kMarkerSize = 13;  // pixels across and down
constexpr int32_t kMarkerHalf = 7;   // from the marker's top-left corner to the pixel under the pointer

// The gesture area's pixel edges in the dialog's client area and what follows from them.
struct GestureGeometry {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t x0 = 0, y0 = 0;  // the marker's top-left corner at its top-left extreme
    int32_t x1 = 0, y1 = 0;  // ... and at its bottom-right extreme
    int32_t spanX = 0, spanY = 0;
};

// What the window's controls show besides the marker and the two switches (those go through the
// platform seam, since the play cycle and the recording set them as well).
struct GestureView {
    std::vector<std::string> items;          // the lists' labels, "Default" first
    std::array<int32_t, kCornerCount> chosen{};  // the item each list shows
    bool closed = false;                     // Close went through
};

struct GestureDialog {
    GestureGeometry area;
    int32_t px = 0, py = 0;  // the marker's top-left pixel
    bool dragging = false;   // the left button went down in the area and is not released yet
    bool moved = false;      // the marker moved since the last blend the engine made
    std::array<PatchRef, kCornerCount> corners{};
    std::vector<PatchRef> items;  // the reference of every list item, item 0 being the Default Patch
    GestureView view;
    Instrument* instrument = nullptr;  // the one the engine's blend before a control tick writes to
};

}  // namespace morsello

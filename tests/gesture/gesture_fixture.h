// An instrument on a fake device with stored patches, and a gesture window opened on it over an
// area whose spans are easy to reckon with.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "gesture/gesture_dialog.h"
#include "gesture/gesture_mix.h"
#include "output/play_cycle_fixture.h"
#include "patches/patch_slots.h"
#include "support/wav_files.h"

namespace morsello::testing {

// Edges 10, 40, 411, 377: the marker's top-left runs over x 12..396 and y 42..362, spans 384
// and 320, so quarter and half positions give weights that are exact in binary.
inline GestureGeometry TestArea() { return GeometryOf(10, 40, 411, 377); }

using Values = std::array<int32_t, kParamCount>;

// A patch whose every value lies fraction (0..1) of the way up its slider's range.
inline Values ValuesAt(double fraction) {
    Values values{};
    for (int k = 0; k < kParamCount; ++k) {
        const SliderSpec& row = SliderTable[k];
        values[k] = row.min + static_cast<int32_t>((row.max - 1 - row.min) * fraction);
    }
    return values;
}

// A patch as the blend gives it back at its own corner: half is added and the sum truncated
// toward zero, so a negative value comes back one up.
inline Values CornerBlend(Values values) {
    for (int32_t& v : values)
        if (v < 0) ++v;
    return values;
}

class GestureTest : public ::testing::Test {
protected:
    Instrument& in() { return cycle.in(); }

    // Puts values into a slot as a Shift-click would, without touching the targets.
    void Store(int bank, int slot, const Values& values) {
        PatchRecord& patch = SlotPatch(in().banks, bank, slot);
        if (!IsStored(patch)) ++in().banks.banks[bank].patchCount;
        patch.flags = kPatchStored;
        patch.values = values;
    }

    void Open() { OpenGestureWindow(in(), dialog, TestArea()); }

    // The marker's top-left corner put at (px, py) by a click there.
    void PutMarker(int32_t px, int32_t py) {
        ASSERT_TRUE(GesturePressed(dialog, px + kMarkerHalf, py + kMarkerHalf));
        ASSERT_TRUE(GestureReleased(dialog, px + kMarkerHalf, py + kMarkerHalf));
        ASSERT_EQ(dialog.px, px);
        ASSERT_EQ(dialog.py, py);
    }

    void Click(int id) { OnGestureControl(in(), dialog, id); }

    Values Targets() {
        Values targets{};
        for (int k = 0; k < kParamCount; ++k) targets[k] = Target(in().params, static_cast<ParamId>(k));
        return targets;
    }

    PlayCycle cycle;
    GestureDialog dialog;
};

// The first 27 values of a and b agree (ChangeTime left out).
inline ::testing::AssertionResult SamePatchValues(const Values& a, const Values& b) {
    for (int k = 0; k < kPatchParamCount; ++k)
        if (a[k] != b[k])
            return ::testing::AssertionFailure() << ParamName(static_cast<ParamId>(k)) << ": " << a[k] << " vs " << b[k];
    return ::testing::AssertionSuccess();
}

}  // namespace morsello::testing

// The gesture window's handlers: opening, the marker under the mouse and the keys, the lists,
// Play, Record and Close, on an instrument with a fake device.
#include <string>
#include <vector>

#include "gesture/gesture_fixture.h"
#include "params/slider_logic.h"
#include "soundfile/recording.h"

namespace morsello::testing {
namespace {

// The arguments are the left, top, right and bottom edges, and the result is the range of the
// marker's top-left pixel. It starts 2 inside the left and top (10 + 2 = 12, 40 + 2 = 42) and ends
// 15 short of the right and bottom (411 - 15 = 396, 377 - 15 = 362). The spans are the distances
// between these limits: 396 - 12 = 384 and 362 - 42 = 320.
TEST(GestureGeometryTest, TheMarkersRangeFollowsFromTheEdges) {
    const GestureGeometry g = GeometryOf(10, 40, 411, 377);
    EXPECT_EQ((std::array{g.x0, g.y0, g.x1, g.y1, g.spanX, g.spanY}), (std::array{12, 42, 396, 362, 384, 320}));
}

TEST_F(GestureTest, OpeningTakesTheSnapshotAndPutsTheMarkerAtItsFirstPlace) {
    // Set before Open, so the snapshot has to carry a value chosen here.
    SetFromSlider(in().params, ParamId::GrainFreq, 9000, Clock(in()));
    Open();
    const PatchRecord& snapshot = SlotPatch(in().banks, kDefaultBank, kPreGesturePatch);
    EXPECT_TRUE(IsStored(snapshot));
    EXPECT_EQ(snapshot.values, Targets());
    EXPECT_EQ(dialog.px, 17);  // left + 7
    EXPECT_EQ(dialog.py, 47);  // top + 7
    EXPECT_FALSE(dialog.moved || dialog.dragging);
}

TEST_F(GestureTest, ListsHoldEveryStoredSlotInBankAndSlotOrderAndTheFirstFourTakeTheCorners) {
    // D20 is stored before A7, so the order expected below comes from bank and slot, not from the
    // order of storing.
    Store(3, 20, ValuesAt(0.5));  // D20, beyond the compact layout's 16 slots
    Store(0, 7, ValuesAt(0.2));
    in().banks.banks[0].name = "A much longer name";
    in().banks.banks[3].name = "D";
    Open();
    // The bank name in brackets is cut to 12 characters.
    EXPECT_EQ(dialog.view.items, (std::vector<std::string>{"Default", "A7 (A much longe)", "D20 (D)"}));
    // A reference holds the bank number plus one in its high byte and the slot counted from zero
    // in its low byte: A7 is bank 0, slot 7, so 0x0106, and D20 is bank 3, slot 20, so 0x0413.
    // Zero therefore stays free for "Default".
    EXPECT_EQ(dialog.items, (std::vector<PatchRef>{0, 0x0106, 0x0413}));
    // Fewer than four stored patches: the rest of the corners start on "Default".
    EXPECT_EQ(dialog.view.chosen, (std::array<int32_t, kCornerCount>{1, 2, 0, 0}));
    // The view keeps list indexes while the dialog keeps patch references, and the two must agree:
    // items 1 and 2 are 0x0106 and 0x0413.
    EXPECT_EQ(dialog.corners, (std::array<PatchRef, kCornerCount>{0x0106, 0x0413, 0, 0}));
}

TEST_F(GestureTest, WithNoStoredPatchEveryCornerIsTheDefault) {
    Open();
    EXPECT_EQ(dialog.view.items, std::vector<std::string>{"Default"});
    EXPECT_EQ(dialog.corners, (std::array<PatchRef, kCornerCount>{}));
    // The corners share the same values, so the blend must give the defaults wherever the marker
    // stands.
    PutMarker(100, 100);
    MixGesture(in(), dialog);
    EXPECT_TRUE(SamePatchValues(Targets(), in().params.defaultValues));
}

TEST_F(GestureTest, AllHundredAndSixtySlotsMakeHundredAndSixtyOneItemsAndTheLastCanBeChosen) {
    // The value grows with the item's index, b * kSlotCount + slot, so a wrong slot would show as
    // a wrong blend. H20 is 7 * 20 + 20 = 160, stored with 160 / 200 = 0.8.
    for (int b = 0; b < kBankCount; ++b)
        for (int slot = 1; slot <= kSlotCount; ++slot) Store(b, slot, ValuesAt((b * kSlotCount + slot) / 200.0));
    in().banks.banks[7].name = "H";
    Open();
    ASSERT_EQ(dialog.items.size(), 161u);
    EXPECT_EQ(dialog.view.items.back(), "H20 (H)");
    EXPECT_EQ(dialog.corners, (std::array<PatchRef, kCornerCount>{0x0100, 0x0101, 0x0102, 0x0103}));
    // List indexes count from zero with "Default" first, so 160 is the last of the 161 items.
    GestureListChosen(dialog, CornerList(3), 160);
    EXPECT_EQ(dialog.corners[3], 0x0813);
    EXPECT_EQ(dialog.view.chosen[3], 160);
    // At the far extreme of both axes the blend is the fourth corner's patch, the one just chosen.
    PutMarker(dialog.area.x1, dialog.area.y1);
    MixGesture(in(), dialog);
    EXPECT_TRUE(SamePatchValues(Targets(), CornerBlend(ValuesAt(160 / 200.0))));
}

TEST_F(GestureTest, AListChoiceBlendsNothingUntilTheMarkerMoves) {
    // With one stored patch the lists hold two items, 0 for "Default" and 1 for A1, and opening
    // gives A1 to corner 0.
    Store(0, 1, ValuesAt(0.8));
    Open();
    GestureListChosen(dialog, CornerList(0), 0);
    EXPECT_EQ(dialog.corners[0], kDefaultPatchRef);
    GestureListChosen(dialog, CornerList(0), 2);  // no such item
    // A control id one past the last corner's list is ignored, just like an item index out of
    // range.
    GestureListChosen(dialog, CornerList(3) + 1, 1);
    EXPECT_EQ(dialog.corners, (std::array<PatchRef, kCornerCount>{}));
    EXPECT_EQ(dialog.view.chosen, (std::array<int32_t, kCornerCount>{}));
    GestureListChosen(dialog, CornerList(0), 1);
    // Corner 0 now holds A1, yet the targets are still the defaults, because choosing from a list
    // does not set the moved flag.
    EXPECT_TRUE(SamePatchValues(Targets(), in().params.defaultValues));
    EXPECT_FALSE(dialog.moved);
}

struct PointCase {
    int32_t x, y;
    int32_t px, py;  // where the marker's top-left lands
};

TEST_F(GestureTest, TheMarkerIsCentredOnThePointerAndHeldInsideTheArea) {
    Open();
    // The marker's top-left is the pointer less 7 on both axes, then held between (12, 42) and
    // (396, 362). Pointer 19 gives 12 and 18 would give 11, so it is held at 12; 403 gives 396 and
    // 404 is held there. The axes are held separately: (9000, 60) gives (396, 53).
    const PointCase cases[] = {
        {200, 150, 193, 143}, {19, 49, 12, 42},     {18, 48, 12, 42},   {-500, -500, 12, 42},
        {403, 369, 396, 362}, {404, 370, 396, 362}, {9000, 60, 396, 53}, {60, 9000, 53, 362},
    };
    for (const PointCase& c : cases) {
        // Cleared for each case, since the flag must be set even when the position is held at a
        // limit.
        dialog.moved = false;
        MoveMarkerTo(dialog, c.x, c.y);
        EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{c.px, c.py})) << c.x << ", " << c.y;
        EXPECT_TRUE(dialog.moved);
    }
}

TEST_F(GestureTest, OnlyALeftPressInsideTheAreaStartsADrag) {
    Open();
    // On the frame's top or left edge, or beyond the far edges, nothing happens.
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{10, 100}, {100, 40}, {412, 100}, {100, 378}}) {
        EXPECT_FALSE(GesturePressed(dialog, x, y)) << x << ", " << y;
        // A refused press starts no drag, so the move and release after it must change nothing
        // either.
        EXPECT_FALSE(GestureDragged(dialog, 200, 200));
        EXPECT_FALSE(GestureReleased(dialog, 200, 200));
        EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{17, 47}));
        EXPECT_FALSE(dialog.moved || dialog.dragging);
    }
    // The left and top edges are outside but the right and bottom ones are inside: 411 and 377 are
    // accepted, 412 and 378 refused.
    EXPECT_TRUE(GesturePressed(dialog, 411, 377));  // the far corner is inside
    EXPECT_TRUE(dialog.dragging && dialog.moved);
    EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{396, 362}));
    EXPECT_FALSE(GesturePressed(dialog, 100, 100));  // a second press while dragging
    EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{396, 362}));
    EXPECT_TRUE(GestureDragged(dialog, 5000, 100));  // the drag goes on outside the area
    EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{396, 93}));
    // The release moves the marker once more, to (150 - 7, 160 - 7), before the drag ends.
    EXPECT_TRUE(GestureReleased(dialog, 150, 160));
    EXPECT_FALSE(dialog.dragging);
    EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{143, 153}));
    EXPECT_FALSE(GestureDragged(dialog, 300, 300));
}

TEST_F(GestureTest, ArrowKeysMoveTheMarkerByPixelsWithinTheArea) {
    Open();
    // The marker starts at (17, 47), where Open puts it. Ten pixels left from 18 would be 8, so
    // the last nudge ends at the limit, 12.
    NudgeMarker(dialog, 1, 0);
    EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{18, 47}));
    EXPECT_TRUE(dialog.moved);
    NudgeMarker(dialog, 0, 10);
    NudgeMarker(dialog, -10, 0);  // held at the left extreme
    EXPECT_EQ((std::array{dialog.px, dialog.py}), (std::array{12, 57}));
}

class GesturePlay : public GestureTest {
protected:
    GesturePlay() {
        // These are the only stored patches, so Open gives B1 to B4 to corners 0 to 3. As the
        // tests below show, 0.6 lies at the top right, 0.7 at the bottom left and 0.8 at the
        // bottom right.
        for (int k = 0; k < kCornerCount; ++k) Store(1, k + 1, ValuesAt(0.5 + 0.1 * k));  // no negative value: each comes back as it is
        Open();
    }
    std::pair<std::string, bool> PlaySwitch() { return cycle.Control(kGesturePlayControl); }
};

TEST_F(GesturePlay, PlayStartsAtTheBlendAndMovesBlendAtTheNextTickOnly) {
    PutMarker(dialog.area.x1, dialog.area.y0);
    Click(kGesturePlayControl);
    EXPECT_EQ(PlaySwitch(), kShowsStop);
    EXPECT_TRUE(cycle.play().playing && cycle.play().gesturePlayback);
    // The start settled every ramp: the sound begins exactly at the blend.
    for (int i = 0; i < kPatchParamCount; ++i) EXPECT_EQ(in().params.ramps[i].current, ValuesAt(0.6)[i]) << i;

    PutMarker(dialog.area.x0, dialog.area.y1);
    EXPECT_TRUE(SamePatchValues(Targets(), ValuesAt(0.6)));  // not before a tick
    cycle.Play(1);
    EXPECT_TRUE(SamePatchValues(Targets(), ValuesAt(0.7)));
    // The tick that blends also clears the flag, so later ticks leave the targets alone until the
    // marker moves again.
    EXPECT_FALSE(dialog.moved);
    GestureListChosen(dialog, CornerList(2), 0);
    cycle.Play(1);
    EXPECT_TRUE(SamePatchValues(Targets(), ValuesAt(0.7)));  // a list change waits for a move
    // Up and back by one pixel leaves the marker on the bottom left corner but sets the moved
    // flag, so the next tick takes up the list choice made above.
    NudgeMarker(dialog, 0, -1);
    NudgeMarker(dialog, 0, 1);
    cycle.Play(1);
    EXPECT_TRUE(SamePatchValues(Targets(), in().params.defaultValues));
}

TEST_F(GesturePlay, WhileStoppedMovesBlendNothing) {
    // The bottom right corner would give 0.8 if the move were blended, but without playback from
    // this window no blend is hooked into the engine.
    PutMarker(dialog.area.x1, dialog.area.y1);
    EXPECT_TRUE(SamePatchValues(Targets(), in().params.defaultValues));
    EXPECT_EQ(in().engine.gesture.mixGesture, nullptr);
}

TEST_F(GesturePlay, PlayAgainStopsSoftlyAndPlayDuringTheFadeGoesOnWithTheSameDevice) {
    Click(kGesturePlayControl);
    // Empties the call log, so the "open" of the first start is not taken for a second one below.
    cycle.device.TakeCalls();
    Click(kGesturePlayControl);
    EXPECT_EQ(PlaySwitch(), kShowsPlay);
    EXPECT_TRUE(cycle.play().stopping);
    // Moved during the fade: resuming must blend at once, as a fresh start does, and so take 0.8
    // from this corner.
    PutMarker(dialog.area.x1, dialog.area.y1);
    Click(kGesturePlayControl);
    EXPECT_EQ(PlaySwitch(), kShowsStop);
    EXPECT_TRUE(cycle.play().playing && cycle.play().gesturePlayback);
    EXPECT_FALSE(cycle.play().stopping || cycle.play().continuePlay);
    for (const std::string& call : cycle.device.TakeCalls()) EXPECT_NE(call, "open");
    EXPECT_TRUE(SamePatchValues(Targets(), ValuesAt(0.8)));
}

// A MIDI note starts the sound while the window is open: the start shows on the main window's
// switch, so the stop asked for here shows there too.
TEST_F(GesturePlay, StoppingASoundAMidiNoteStartedPutsTheMainSwitchBackToPlay) {
    TogglePlay(in(), PlayReason::Midi);
    ASSERT_EQ(cycle.Control(kPlayControl), kShowsStop);
    // The sound is already running, so this click asks for a stop although it was not started from
    // here.
    Click(kGesturePlayControl);
    EXPECT_TRUE(cycle.play().stopping);
    EXPECT_EQ(PlaySwitch(), kShowsPlay);
    EXPECT_EQ(cycle.Control(kPlayControl), kShowsPlay);
}

// Played from here, a MIDI note joins the sound and its release stops it: this window's switch
// goes back to Play with the stop.
TEST_F(GesturePlay, AMidiReleaseThatStopsTheSoundPutsThisSwitchBackToPlay) {
    Click(kGesturePlayControl);
    ASSERT_EQ(PlaySwitch(), kShowsStop);
    in().play.continuePlay = true;  // as the note rule sets it for a key struck while playing
    TogglePlay(in(), PlayReason::Midi);
    // The first toggle is the key joining the sound, which goes on; this second one is its release
    // and begins the soft stop.
    TogglePlay(in(), PlayReason::Midi);
    EXPECT_TRUE(cycle.play().stopping);
    EXPECT_EQ(PlaySwitch(), kShowsPlay);
    EXPECT_EQ(cycle.Control(kPlayControl), kShowsPlay);
}

TEST_F(GesturePlay, AStartThatFailsLeavesPlayReleasedAndNoBlendRunning) {
    // The failure comes when the device is opened, so the start has to undo the playback flags,
    // the blend hook and the switch, and report the error once.
    cycle.device.failures["open"] = "no device";
    Click(kGesturePlayControl);
    EXPECT_EQ(PlaySwitch(), kShowsPlay);
    EXPECT_FALSE(cycle.play().playing || cycle.play().gesturePlayback);
    EXPECT_EQ(in().engine.gesture.mixGesture, nullptr);
    EXPECT_EQ(cycle.MessageTitles(), std::vector<std::string>{"Waveout Error"});
}

TEST_F(GesturePlay, RecordIsTheMainWindowsRecordAndShowsOnBothSwitches) {
    TempDir sounds;
    in().soundDirectory = sounds.path.string();
    cycle.platform.controlCheck[kGestureRecordControl] = true;  // the click has pressed it
    Click(kGestureRecordControl);
    EXPECT_TRUE(in().recording.recording);
    EXPECT_TRUE(cycle.platform.controlCheck[kRecordControl]);
    EXPECT_TRUE(cycle.platform.controlCheck[kGestureRecordControl]);
    Click(kGestureRecordControl);
    EXPECT_FALSE(in().recording.recording);
    EXPECT_FALSE(cycle.platform.controlCheck[kRecordControl]);
    EXPECT_FALSE(cycle.platform.controlCheck[kGestureRecordControl]);

    // A missing directory makes the start of the recording fail, so the switch the click has
    // pressed must be released again.
    in().soundDirectory = (sounds.path / "missing").string();
    cycle.platform.controlCheck[kGestureRecordControl] = true;
    Click(kGestureRecordControl);
    EXPECT_FALSE(in().recording.recording);
    EXPECT_FALSE(cycle.platform.controlCheck[kGestureRecordControl]);
}

class GestureClose : public GesturePlay {
protected:
    // The base constructor has already opened the window, so it is opened again here to make the
    // snapshot hold the two values set below. The order matters: before is read ahead of Open, and
    // blend after Play has mixed the corners.
    GestureClose() {
        SetFromSlider(in().params, ParamId::GrainFreq, 9000, Clock(in()));
        SetFromSlider(in().params, ParamId::ChangeTime, 300, Clock(in()));
        before = Targets();
        Open();
        // A quarter of the way across (96 of 384) and down (80 of 320), so the marker stands on no
        // corner.
        PutMarker(dialog.area.x0 + 96, dialog.area.y0 + 80);
        Click(kGesturePlayControl);
        blend = Targets();
        cycle.Play(2);
    }

    void CloseWith(bool shift) {
        // The handler tells the two ways of closing apart by the state of Shift, so the key must
        // be set before the click.
        cycle.platform.keys[Key::Shift] = shift;
        Click(kGestureClose);
        EXPECT_TRUE(dialog.view.closed);
    }

    // Every slider 0 to 26 shows these values.
    void ExpectSliders(const Values& values) {
        // The platform holds drawn slider positions, not parameter values, so the expected value
        // goes through the same two conversions before it is compared.
        for (int k = 0; k < kPatchParamCount; ++k) {
            const auto id = static_cast<ParamId>(k);
            const int32_t position = ValueFromPosition(id, values[k]);
            EXPECT_EQ(cycle.platform.sliderPosition[SliderControlId(id)],
                      DrawnPosition(InitialSliderGeometry(id), position))
                << ParamName(id);
        }
    }

    Values before, blend;
};

TEST_F(GestureClose, WithoutShiftEverythingGlidesBackToTheMomentOfOpening) {
    // If the blend equalled the values before opening, the checks below would pass without
    // anything being restored.
    ASSERT_FALSE(SamePatchValues(blend, before));
    CloseWith(false);
    EXPECT_EQ(Targets(), before);
    ExpectSliders(before);
    // The change time counts in 64ths of a second, so 300 is about 4.7 seconds; at a rate of 44100
    // that is 206718 frames. No frame is rendered between the close and the check, so the ramps
    // end exactly this far past the sample counter.
    const int32_t duration = in().output.rate * 300 / 64;  // over the change time
    for (int i = 0; i < kPatchParamCount; ++i)
        EXPECT_EQ(in().params.ramps[i].endSample, in().engine.sampleCounter + duration) << i;
    // The snapshot's slot is emptied once its values are restored.
    EXPECT_FALSE(IsStored(SlotPatch(in().banks, kDefaultBank, kPreGesturePatch)));
}

TEST_F(GestureClose, WithShiftTheBlendStaysAndTheSlidersShowIt) {
    CloseWith(true);
    EXPECT_TRUE(SamePatchValues(Targets(), blend));
    EXPECT_EQ(ChangeTime(in().params), 300);
    ExpectSliders(blend);
    // The slot for the gesture's result is left empty as well; the blend lives on in the targets
    // alone.
    EXPECT_FALSE(IsStored(SlotPatch(in().banks, kDefaultBank, kGestureResultPatch)));
}

TEST_F(GestureClose, TheCurrentPatchStaysSoClearPatchDeletesNoSlotOfTheShownBank) {
    // The shown bank is the one with the four stored patches, and slot 0 means no current patch.
    // If closing left another slot current, ClearPatch could delete one of them.
    in().banks.currentBank = 1;
    in().banks.patchBank = -1;
    in().banks.currentSlot = 0;
    CloseWith(false);
    EXPECT_EQ(in().banks.currentSlot, 0);
    EXPECT_EQ(ClearPatch(in().banks, in().platform), 0);
    EXPECT_TRUE(IsStored(in().banks.banks[1].patches[0]));
    EXPECT_EQ(in().banks.banks[1].patchCount, 4);
}

TEST_F(GestureClose, PlaybackStopsSoftlyRunsOutAndDoesNotStartAgain) {
    CloseWith(false);
    EXPECT_TRUE(cycle.play().stopping);
    EXPECT_EQ(cycle.Control(kPlayControl), kShowsPlay);
    // The blend is unhooked at the close itself, while the fade is still running, so it cannot
    // overwrite the values being restored.
    EXPECT_EQ(in().engine.gesture.mixGesture, nullptr);
    // The bound of 40 makes a stop that never finishes fail the check below instead of looping for
    // ever.
    for (int n = 0; n < 40 && cycle.play().playing; ++n) cycle.Play(1);
    EXPECT_FALSE(cycle.play().playing);
    EXPECT_FALSE(cycle.device.open);
}

TEST_F(GestureClose, DuringAFadeTheStopRunsOnAndRecordingEnds) {
    TempDir sounds;
    in().soundDirectory = sounds.path.string();
    Click(kGestureRecordControl);
    ASSERT_TRUE(in().recording.recording);
    Click(kGesturePlayControl);  // the soft stop begins
    ASSERT_TRUE(cycle.play().stopping);
    cycle.device.TakeCalls();
    // Play during a fade resumes the sound, so closing must leave a stop already under way alone
    // rather than toggle it again.
    CloseWith(false);
    EXPECT_TRUE(cycle.play().stopping);
    EXPECT_FALSE(cycle.play().continuePlay);
    EXPECT_FALSE(in().recording.recording);
    for (int n = 0; n < 40 && cycle.play().playing; ++n) cycle.Play(1);
    EXPECT_FALSE(cycle.play().playing);
    for (const std::string& call : cycle.device.TakeCalls()) EXPECT_NE(call, "open");
}

}  // namespace
}  // namespace morsello::testing

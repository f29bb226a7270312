// The gesture window's handlers.
#include "gesture/gesture_dialog.h"

#include <algorithm>

#include "gesture/gesture_mix.h"
#include "output/play_cycle.h"
#include "patches/bank_panel.h"
#include "patches/patch_slots.h"
#include "soundfile/recording.h"

namespace morsello {

namespace {

constexpr int32_t kPointerInset = 9;   // the pointer is held within left + 9 .. right - 8
constexpr int32_t kPointerOutset = 8;
constexpr size_t kListedNameLength = 12;  // of the bank's name in a list item

// "A3 (name)": bank letter, slot number, the bank's name cut to 12 characters.
std::string ItemLabel(const BankRecord& bank, int b, int patch) {
    return std::string(1, BankLetter(b)) + std::to_string(patch + 1) + " (" + bank.name.substr(0, kListedNameLength) + ")";
}

void FillLists(const Banks& banks, GestureDialog& dialog) {
    dialog.items = {kDefaultPatchRef};
    dialog.view.items = {"Default"};
    for (int b = 0; b < kBankCount; ++b) {
        const BankRecord& bank = banks.banks[static_cast<size_t>(b)];
        for (int patch = 0; patch < kSlotCount; ++patch) {
            if (!IsStored(bank.patches[static_cast<size_t>(patch)])) continue;
            dialog.items.push_back(MakePatchRef(b, patch));
            dialog.view.items.push_back(ItemLabel(bank, b, patch));
        }
    }
    const auto count = static_cast<int32_t>(dialog.items.size());
    for (int k = 0; k < kCornerCount; ++k) {
        const int32_t item = k + 1 < count ? k + 1 : 0;
        dialog.view.chosen[k] = item;
        dialog.corners[k] = dialog.items[static_cast<size_t>(item)];
    }
}

void CopyTargets(const ParameterStore& params, PatchRecord& patch) {
    for (int k = 0; k < kParamCount; ++k) patch.values[k] = Target(params, static_cast<ParamId>(k));
}

// Stops what is playing, or starts playback at the blend; a start during a soft stop keeps the
// open device and calls the stop off.
void PlayClicked(Instrument& instrument, GestureDialog& dialog) {
    PlayState& play = instrument.play;
    if (play.playing && !play.stopping) {
        // A sound a MIDI note started while this window was open shows on the main window's switch.
        if (!play.gesturePlayback) ShowPlayControl(instrument.platform, kPlayControl, false);
        StopPlayback(instrument);
        ShowPlayControl(instrument.platform, kGesturePlayControl, false);
        return;
    }
    MixGesture(instrument, dialog);
    if (play.stopping) play.continuePlay = true;
    const bool started = StartPlayback(instrument, PlayReason::Gesture);
    if (started) {
        play.gesturePlayback = true;
        instrument.engine.gesture = GestureHook{MixGestureBeforeTick, &dialog};
    }
    ShowPlayControl(instrument.platform, kGesturePlayControl, started);
}

// A click of the main window's Record, shown on both switches.
void RecordClicked(Instrument& instrument) {
    OnPatchControl(instrument, kRecordControl, ControlNotification::Clicked);
    const bool recording = instrument.recording.recording;
    SetControlCheck(instrument.platform, kRecordControl, recording);
    if (!recording) SetControlCheck(instrument.platform, kGestureRecordControl, false);
}

// A scratch patch recalled: the parameters glide, the sliders move. The recall is no choice of
// the user's, so the current patch stays what it was: otherwise "Clear Patch" would delete the
// shown bank's slot 1 or 2, whose button is not even checked.
void RecallScratch(Instrument& instrument, int patch) {
    Banks& banks = instrument.banks;
    const int32_t patchBank = banks.patchBank;
    const int32_t currentSlot = banks.currentSlot;
    RecallPatch(instrument, kDefaultBank, patch);
    banks.patchBank = patchBank;
    banks.currentSlot = currentSlot;
    SlotPatch(banks, kDefaultBank, patch).flags &= static_cast<uint8_t>(~kPatchStored);
}

// Playback and recording end (a stop under way runs on); with Shift the blend stays and the
// sliders show it, without it everything goes back to the moment the window opened.
void CloseClicked(Instrument& instrument, GestureDialog& dialog) {
    const PlayState& play = instrument.play;
    if (play.playing && !play.stopping) OnPatchControl(instrument, kPlayControl, ControlNotification::Clicked);
    if (instrument.recording.recording) OnPatchControl(instrument, kRecordControl, ControlNotification::Clicked);
    if (IsKeyDown(instrument.platform, Key::Shift)) {
        PatchRecord& result = SlotPatch(instrument.banks, kDefaultBank, kGestureResultPatch);
        CopyTargets(instrument.params, result);
        result.flags |= kPatchStored;
        RecallScratch(instrument, kGestureResultPatch);
    } else {
        RecallScratch(instrument, kPreGesturePatch);
    }
    // The window goes: nothing can move its marker any more, and a soft stop that runs on must
    // not reach it.
    instrument.engine.gesture = GestureHook{};
    dialog.view.closed = true;
}

}  // namespace

GestureGeometry GeometryOf(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    GestureGeometry g{left, top, right, bottom};
    g.x0 = left + 2;
    g.y0 = top + 2;
    g.x1 = right - 15;
    g.y1 = bottom - 15;
    g.spanX = g.x1 - g.x0;
    g.spanY = g.y1 - g.y0;
    return g;
}

void OpenGestureWindow(Instrument& instrument, GestureDialog& dialog, const GestureGeometry& area) {
    dialog = GestureDialog{};
    dialog.instrument = &instrument;
    PatchRecord& snapshot = SlotPatch(instrument.banks, kDefaultBank, kPreGesturePatch);
    CopyTargets(instrument.params, snapshot);
    snapshot.flags |= kPatchStored;
    FillLists(instrument.banks, dialog);
    dialog.area = area;
    dialog.px = area.left + kMarkerHalf;
    dialog.py = area.top + kMarkerHalf;
}

void MoveMarkerTo(GestureDialog& dialog, int32_t x, int32_t y) {
    const GestureGeometry& g = dialog.area;
    x = std::clamp(x, g.left + kPointerInset, g.right - kPointerOutset);
    y = std::clamp(y, g.top + kPointerInset, g.bottom - kPointerOutset);
    dialog.px = x - kMarkerHalf;
    dialog.py = y - kMarkerHalf;
    dialog.moved = true;
}

bool GesturePressed(GestureDialog& dialog, int32_t x, int32_t y) {
    const GestureGeometry& g = dialog.area;
    if (dialog.dragging || x <= g.left || x > g.right || y <= g.top || y > g.bottom) return false;
    dialog.dragging = true;
    MoveMarkerTo(dialog, x, y);
    return true;
}

bool GestureDragged(GestureDialog& dialog, int32_t x, int32_t y) {
    if (!dialog.dragging) return false;
    MoveMarkerTo(dialog, x, y);
    return true;
}

bool GestureReleased(GestureDialog& dialog, int32_t x, int32_t y) {
    if (!dialog.dragging) return false;
    MoveMarkerTo(dialog, x, y);
    dialog.dragging = false;
    return true;
}

void NudgeMarker(GestureDialog& dialog, int32_t dx, int32_t dy) {
    MoveMarkerTo(dialog, dialog.px + kMarkerHalf + dx, dialog.py + kMarkerHalf + dy);
}

void GestureListChosen(GestureDialog& dialog, int controlId, int32_t item) {
    const int corner = controlId - kTopLeftList;
    if (corner < 0 || corner >= kCornerCount) return;
    if (item < 0 || item >= static_cast<int32_t>(dialog.items.size())) return;
    dialog.corners[corner] = dialog.items[static_cast<size_t>(item)];
    dialog.view.chosen[corner] = item;
}

void OnGestureControl(Instrument& instrument, GestureDialog& dialog, int controlId) {
    switch (controlId) {
        case kGesturePlayControl: PlayClicked(instrument, dialog); break;
        case kGestureRecordControl: RecordClicked(instrument); break;
        case kGestureClose: CloseClicked(instrument, dialog); break;
        default: break;
    }
}

}  // namespace morsello

// The numbered messages posted to the main window, how bursts of them collapse, and the MIDI
// monitor line.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "params/slider_logic.h"

namespace morsello {

// Besides kBufferDoneMessage (957) from the sound output device, the MIDI input posts these.
constexpr int kMidiStartMessage = 1424;    // a note starts sound: TogglePlay for MIDI
constexpr int kMidiStopMessage = 1425;     // a note or all-notes-off stops it: TogglePlay for MIDI
constexpr int kClickControlMessage = 1434; // wParam: id of a control to click (program changes)
constexpr int kMidiMonitorMessage = 1474;  // wParam: the short MIDI message, for the monitor line

// Messages of which only the newest waiting one counts: the monitor and the slider moves.
bool IsCoalesced(int message);

// Messages posted and not yet handled, per coalesced number. Posting may happen on any thread;
// the event queue orders each post before its handling, so the count a handler sees includes
// every message of its number queued before it was handled.
struct WaitingMessages {
    static constexpr int kSlots = 1 + (kLastMidiSliderMessage - kFirstMidiSliderMessage + 1);
    std::array<std::atomic<int32_t>, kSlots> counts{};
};

// Before posting a message.
void NotePosted(WaitingMessages& waiting, int message);

// When a posted message comes up on the window's thread: true when it is to be handled, false
// when a newer message of the same number is already waiting (that one will be handled instead).
bool IsNewestWaiting(WaitingMessages& waiting, int message);

// "MIDI input: Chn %d, %s %d, %d" for a short message: status byte in bits 0..7, the two data
// bytes in bits 8..15 and 16..23.
std::string MidiMonitorText(uint32_t shortMessage);

}  // namespace morsello

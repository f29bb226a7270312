// Coalescing of the posted monitor and slider messages, and the monitor line's text.
#include "app/window_messages.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace morsello {

namespace {

// Slot 0 counts the monitor message, slot 1 + i the slider message of slider i.
int SlotOf(int message) {
    if (message == kMidiMonitorMessage) return 0;
    return 1 + message - kFirstMidiSliderMessage;
}

// Names of the message kinds, by the status byte's upper four bits; below 8 is no status byte.
constexpr std::array<std::string_view, 16> kKindNames = {
    "(Error?)", "(Error?)", "(Error?)",   "(Error?)", "(Error?)",   "(Error?)",   "(Error?)", "(Error?)",
    "Note off", "Note on",  "Poly key",   "Control",  "Program",    "Aftertouch", "Pitch bend", "System",
};

}  // namespace

bool IsCoalesced(int message) {
    return message == kMidiMonitorMessage ||
           (message >= kFirstMidiSliderMessage && message <= kLastMidiSliderMessage);
}

void NotePosted(WaitingMessages& waiting, int message) {
    if (IsCoalesced(message)) waiting.counts[SlotOf(message)].fetch_add(1, std::memory_order_relaxed);
}

bool IsNewestWaiting(WaitingMessages& waiting, int message) {
    if (!IsCoalesced(message)) return true;
    return waiting.counts[SlotOf(message)].fetch_sub(1, std::memory_order_acq_rel) == 1;
}

std::string MidiMonitorText(uint32_t shortMessage) {
    const uint32_t status = shortMessage & 0xFF;
    const auto first = static_cast<int>((shortMessage >> 8) & 0xFF);
    const auto second = static_cast<int>((shortMessage >> 16) & 0xFF);
    const std::string_view kind = kKindNames[status >> 4];
    char text[400];
    std::snprintf(text, sizeof text, "MIDI input: Chn %d, %.*s %d, %d", static_cast<int>(status & 15) + 1,
                  static_cast<int>(kind.size()), kind.data(), first, second);
    return text;
}

}  // namespace morsello

// The trace file and the traced table entries.
#include "app/program_trace.h"

#include <cstdio>
#include <fstream>

namespace morsello {

// Wraps entries of the MIDI table, the output table and the seam in lambdas that write a line to
// one shared trace file and pass the call on to the entry they replace. Each lambda holds the
// trace by shared_ptr, so the file stays open as long as a wrapped entry lives. Without a trace
// the tables and the seam stay as they were.
struct ProgramTrace {
    std::ofstream file;
    int64_t midiMessages = 0;
};

namespace {

void Line(ProgramTrace& trace, const std::string& text) { trace.file << text << std::endl; }

// Pads to six digits, so 0x90 gives 000090; a full 32-bit word needs eight and still fits.
std::string Hex(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", word);
    return text;
}

}  // namespace

std::shared_ptr<ProgramTrace> OpenProgramTrace(const char* path) {
    if (path == nullptr) return nullptr;
    auto trace = std::make_shared<ProgramTrace>();
    trace->file.open(path, std::ios::trunc);
    if (!trace->file) return nullptr;
    return trace;
}

MidiIn TracedMidiIn(MidiIn in, const std::shared_ptr<ProgramTrace>& trace) {
    if (!trace || !in.popWaiting) return in;
    in.popWaiting = [pop = in.popWaiting, trace](uint32_t& message) {
        if (!pop(message)) return false;
        Line(*trace, "midi " + std::to_string(++trace->midiMessages) + " " + Hex(message));
        return true;
    };
    return in;
}

WaveOut TracedWaveOut(WaveOut out, const std::shared_ptr<ProgramTrace>& trace) {
    if (!trace || !out.open || !out.close) return out;
    out.open = [open = out.open, trace](int32_t device, const WaveFormat& format, int32_t frames, int32_t generation) {
        const WaveOutResult result = open(device, format, frames, generation);
        // A failed open writes no line, but its result still reaches the caller.
        if (result.ok) Line(*trace, "output open");
        return result;
    };
    out.close = [close = out.close, trace] {
        // Written and flushed before the real close starts, so the line is there even while close
        // is still at work.
        Line(*trace, "output closed");
        return close();
    };
    return out;
}

void TraceWindowUpdates(PlatformSeam& seam, const std::shared_ptr<ProgramTrace>& trace) {
    if (!trace) return;
    seam.setSliderPosition = [move = seam.setSliderPosition, trace](int id, int32_t position) {
        Line(*trace, "slider " + std::to_string(id) + " " + std::to_string(position));
        if (move) move(id, position);
    };
    seam.setStatusText = [show = seam.setStatusText, trace](int pane, std::string_view text) {
        if (pane == kLoadPane) Line(*trace, "load " + std::string(text));
        if (show) show(pane, text);
    };
}

}  // namespace morsello

// Standard MIDI Files, format 0 or 1, read into short messages at output frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morsello {

// A channel message of the file at the output frame its time falls in.
struct FileMessage {
    int64_t frame;
    uint32_t message;  // status byte in bits 0..7, data bytes in bits 8..15 and 16..23

    bool operator==(const FileMessage&) const = default;
};

// The note, pressure, controller, program and bend messages of every track, merged in time order
// (at the same tick the lower track first, then the order within the track). Running status is
// followed (sysex and metas do not break it), tempo metas change the tempo (500000 us a quarter
// until the first; one not 3 bytes long is skipped), sysex and other metas are skipped. The time
// of an event is exact: the sum over its tempo segments of ticks x tempo, over the division (in
// SMPTE time ticks over frames a second x ticks a frame), and its frame is
// floor(time in us x rate / 1e6). SMPTE code 29 is drop-frame time, 30000/1001 frames a second.
// Format 2, and anything that is not such a file, gives nullopt with a one-line reason in error.
std::optional<std::vector<FileMessage>> ParseMidiFile(std::span<const uint8_t> bytes, int32_t rate,
                                                      std::string& error);

// Reads the file and parses it; a file that cannot be read is reported as such in error.
std::optional<std::vector<FileMessage>> ReadMidiFile(const std::string& path, int32_t rate, std::string& error);

}  // namespace morsello

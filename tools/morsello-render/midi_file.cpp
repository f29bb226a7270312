// The Standard MIDI File reader: chunks, tracks with running status, the tempo map, the merge.
#include "morsello-render/midi_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace morsello {

namespace {

// Exact products of ticks, tempo and rate overflow 64 bits long before a file is implausible.
__extension__ typedef unsigned __int128 Wide;

constexpr uint32_t kDefaultTempo = 500000;  // us per quarter note
constexpr int64_t kLatestFrame = int64_t{1} << 62;

// A malformed file: parsing stops with its reason.
struct Malformed {
    std::string reason;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes(bytes) {}

    bool AtEnd() const { return at == bytes.size(); }
    std::size_t Left() const { return bytes.size() - at; }

    uint8_t Byte() {
        if (AtEnd()) throw Malformed{"the file ends inside an event"};
        return bytes[at++];
    }
    uint32_t BigEndian(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | Byte();
        return value;
    }
    // A variable-length quantity: up to four bytes of seven bits each.
    uint32_t Quantity() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t byte = Byte();
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0) return value;
        }
        throw Malformed{"a variable-length number runs past four bytes"};
    }
    std::span<const uint8_t> Take(std::size_t count) {
        if (count > Left()) throw Malformed{"the file ends inside a chunk"};
        const std::span<const uint8_t> part = bytes.subspan(at, count);
        at += count;
        return part;
    }

private:
    std::span<const uint8_t> bytes;
    std::size_t at = 0;
};

// What a track holds at a tick: a channel message or a new tempo.
struct TrackEvent {
    int64_t tick;
    int32_t track;
    int32_t order;  // within the track
    bool tempo;
    uint32_t value;  // the message, or the tempo in us per quarter
};

// How ticks become time: ticks x tempo / perQuarter with a tempo map, or ticks x unitDen /
// unitNum seconds in SMPTE time.
struct Division {
    bool smpte = false;
    uint32_t perQuarter = 0;  // ticks per quarter note
    uint64_t unitNum = 0;     // SMPTE: frames per second x ticks per frame, as num / den
    uint64_t unitDen = 1;
};

Division ReadDivision(uint32_t word) {
    Division division;
    if ((word & 0x8000) == 0) {
        if (word == 0) throw Malformed{"the division is 0 ticks a quarter"};
        division.perQuarter = word;
        return division;
    }
    const int32_t code = -static_cast<int8_t>(word >> 8);
    const uint32_t ticksPerFrame = word & 0xFF;
    if (ticksPerFrame == 0) throw Malformed{"the SMPTE division has 0 ticks a frame"};
    division.smpte = true;
    switch (code) {
    case 24: case 25: case 30: division.unitNum = static_cast<uint64_t>(code) * ticksPerFrame; break;
    case 29: division.unitNum = 30000ull * ticksPerFrame; division.unitDen = 1001; break;
    default: throw Malformed{"SMPTE frames a second " + std::to_string(code) + " is not 24, 25, 29 or 30"};
    }
    return division;
}

int DataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

void ReadTrack(std::span<const uint8_t> data, int32_t track, std::vector<TrackEvent>& events) {
    Reader in(data);
    int64_t tick = 0;
    uint8_t running = 0;
    int32_t order = 0;
    while (!in.AtEnd()) {
        tick += in.Quantity();
        uint8_t first = in.Byte();
        // Sysex and metas leave the running status alone: files that run on across them play.
        if (first == 0xF0 || first == 0xF7) {
            in.Take(in.Quantity());
            continue;
        }
        if (first == 0xFF) {
            const uint8_t type = in.Byte();
            const std::span<const uint8_t> meta = in.Take(in.Quantity());
            if (type == 0x2F) return;  // end of track
            if (type != 0x51 || meta.size() != 3) continue;  // a tempo holds three bytes
            const uint32_t tempo = (uint32_t{meta[0]} << 16) | (uint32_t{meta[1]} << 8) | meta[2];
            events.push_back({tick, track, order++, true, tempo});
            continue;
        }
        if (first >= 0xF0) throw Malformed{"status byte " + std::to_string(first) + " has no place in a file"};
        uint8_t status = running;
        if (first >= 0x80) {
            status = first;
            running = first;
        } else if (status == 0) {
            throw Malformed{"a data byte where an event should start"};
        }
        uint32_t message = status;
        const int count = DataBytes(status);
        for (int i = 0; i < count; ++i) {
            const uint8_t byte = (i == 0 && first < 0x80) ? first : in.Byte();
            if (byte >= 0x80) throw Malformed{"a status byte inside an event"};
            message |= uint32_t{byte} << (8 * (i + 1));
        }
        events.push_back({tick, track, order++, false, message});
    }
}

int64_t FrameOf(Wide numerator, Wide denominator) {
    const Wide frame = numerator / denominator;
    return frame > static_cast<Wide>(kLatestFrame) ? kLatestFrame : static_cast<int64_t>(frame);
}

// Walks the merged events, keeping the time of the tempo segments so far exactly.
std::vector<FileMessage> Timed(const std::vector<TrackEvent>& events, const Division& division, int32_t rate) {
    std::vector<FileMessage> messages;
    Wide elapsed = 0;  // sum of ticks x tempo: time in us x perQuarter
    uint32_t tempo = kDefaultTempo;
    int64_t lastTick = 0;
    for (const TrackEvent& event : events) {
        elapsed += static_cast<Wide>(event.tick - lastTick) * tempo;
        lastTick = event.tick;
        if (event.tempo) {
            tempo = event.value;
            continue;
        }
        const Wide ticks = static_cast<Wide>(event.tick);
        const int64_t frame = division.smpte
                                  ? FrameOf(ticks * division.unitDen * static_cast<Wide>(rate), division.unitNum)
                                  : FrameOf(elapsed * static_cast<Wide>(rate), Wide{division.perQuarter} * 1000000u);
        messages.push_back({frame, event.value});
    }
    return messages;
}

std::vector<FileMessage> Parse(std::span<const uint8_t> bytes, int32_t rate) {
    Reader in(bytes);
    if (in.Left() < 8 || in.BigEndian(4) != 0x4D546864) throw Malformed{"not a MIDI file (no MThd header)"};
    const std::span<const uint8_t> header = in.Take(in.BigEndian(4));
    if (header.size() < 6) throw Malformed{"the header chunk is shorter than 6 bytes"};
    Reader fields(header);
    const uint32_t format = fields.BigEndian(2);
    const uint32_t trackCount = fields.BigEndian(2);
    const Division division = ReadDivision(fields.BigEndian(2));
    if (format == 2) throw Malformed{"format 2 (independent sequences) is not played"};
    if (format > 2) throw Malformed{"unknown format " + std::to_string(format)};
    if (trackCount == 0 || (format == 0 && trackCount != 1))
        throw Malformed{"format " + std::to_string(format) + " with " + std::to_string(trackCount) + " tracks"};

    std::vector<TrackEvent> events;
    uint32_t tracks = 0;
    while (tracks < trackCount) {
        if (in.Left() < 8) throw Malformed{"the file ends before track " + std::to_string(tracks + 1)};
        const uint32_t type = in.BigEndian(4);
        const std::span<const uint8_t> chunk = in.Take(in.BigEndian(4));
        if (type != 0x4D54726B) continue;  // chunks of other kinds are skipped
        ReadTrack(chunk, static_cast<int32_t>(tracks++), events);
    }
    std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return a.track < b.track;
    });
    return Timed(events, division, rate);
}

}  // namespace

std::optional<std::vector<FileMessage>> ParseMidiFile(std::span<const uint8_t> bytes, int32_t rate,
                                                      std::string& error) {
    try {
        return Parse(bytes, rate);
    } catch (const Malformed& malformed) {
        error = malformed.reason;
        return std::nullopt;
    }
}

std::optional<std::vector<FileMessage>> ReadMidiFile(const std::string& path, int32_t rate, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) {
        error = "could not be read";
        return std::nullopt;
    }
    return ParseMidiFile(bytes, rate, error);
}

}  // namespace morsello

"""Standard MIDI File reader of the reference model: the channel messages of a format 0 or 1 file,
tracks merged in time order, each with the output frame at which it falls."""

import struct

from grain_reference import BadInput

DEFAULT_TEMPO = 500000   # microseconds per quarter note
DATA_BYTES = {0x80: 2, 0x90: 2, 0xA0: 2, 0xB0: 2, 0xC0: 1, 0xD0: 1, 0xE0: 2}
TEMPO_META = 0x51


class TrackReader:
    def __init__(self, data, path):
        self.data = data
        self.pos = 0
        self.path = path

    def Byte(self):
        if self.pos >= len(self.data):
            raise BadInput(f"{self.path}: a track ends inside an event")
        b = self.data[self.pos]
        self.pos += 1
        return b

    def Bytes(self, n):
        if self.pos + n > len(self.data):
            raise BadInput(f"{self.path}: a track ends inside an event")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def Quantity(self):
        """A variable-length quantity: 7 bits a byte, most significant first, at most four bytes."""
        value = 0
        for _ in range(4):
            b = self.Byte()
            value = (value << 7) | (b & 0x7F)
            if not b & 0x80:
                return value
        raise BadInput(f"{self.path}: a variable-length number runs past four bytes")


def ReadTrack(data, path, track):
    """Returns the track's events as (tick, track, index, kind, payload); kind 'tempo' or 'message'."""
    reader = TrackReader(data, path)
    events = []
    tick = 0
    running = None
    while reader.pos < len(data):
        tick += reader.Quantity()
        first = reader.Byte()
        if first == 0xFF:
            metaType = reader.Byte()
            body = reader.Bytes(reader.Quantity())
            if metaType == 0x2F:
                break
            if metaType == TEMPO_META and len(body) == 3:
                events.append((tick, track, len(events), 'tempo', int.from_bytes(body, 'big')))
            continue
        if first in (0xF0, 0xF7):
            reader.Bytes(reader.Quantity())
            continue
        if first & 0x80:
            if first >= 0xF0:
                raise BadInput(f"{path}: status byte {first:#x} has no place in a MIDI file")
            running = first
            d1 = reader.Byte()
        elif running is None:
            raise BadInput(f"{path}: a data byte with no running status")
        else:
            d1 = first
        d2 = reader.Byte() if DATA_BYTES[running & 0xF0] == 2 else 0
        events.append((tick, track, len(events), 'message', (running, d1, d2)))
    return events


def Chunks(data, path):
    pos = 0
    while pos + 8 <= len(data):
        chunkId = data[pos:pos + 4]
        size = struct.unpack_from('>I', data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if len(body) < size:
            raise BadInput(f"{path}: a chunk is cut short")
        yield chunkId, body
        pos += 8 + size


def ReadMidiFile(path, rate):
    """Returns [(frame, (status, d1, d2))] in file order: frame = floor(t_us x rate / 1e6)."""
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError as err:
        raise BadInput(f"could not open {path}: {err.strerror}")
    chunks = list(Chunks(data, path))
    if not chunks or chunks[0][0] != b'MThd' or len(chunks[0][1]) < 6:
        raise BadInput(f"{path} is not a MIDI file")
    fileFormat, _, division = struct.unpack_from('>HHH', chunks[0][1])
    if fileFormat not in (0, 1):
        raise BadInput(f"{path}: MIDI file format {fileFormat} is not played")
    if division == 0:
        raise BadInput(f"{path}: division 0")
    events = []
    tracks = [body for chunkId, body in chunks[1:] if chunkId == b'MTrk']
    for track, body in enumerate(tracks):
        events.extend(ReadTrack(body, path, track))
    events.sort(key=lambda e: e[:3])

    messages = []
    if division & 0x8000:
        # SMPTE time: the frame rate as a negative byte; -29 is 30 drop-frame, 30000/1001 frames a second.
        framesPerSecond = 256 - (division >> 8)
        numerator, denominator = (30000, 1001) if framesPerSecond == 29 else (framesPerSecond, 1)
        ticksPerSecond = numerator * (division & 0xFF)   # times the denominator
        if ticksPerSecond == 0:
            raise BadInput(f"{path}: no ticks per frame")
        for tick, _, _, kind, payload in events:
            if kind == 'message':
                messages.append((tick * denominator * rate // ticksPerSecond, payload))
        return messages
    # Microseconds x division, summed exactly: ticks x tempo over each stretch of constant tempo.
    tempo = DEFAULT_TEMPO
    scaled = 0
    lastTick = 0
    for tick, _, _, kind, payload in events:
        scaled += (tick - lastTick) * tempo
        lastTick = tick
        if kind == 'tempo':
            tempo = payload
        else:
            messages.append((scaled * rate // (division * 1000000), payload))
    return messages

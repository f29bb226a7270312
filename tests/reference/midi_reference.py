"""Independent Python model of Morsello's MIDI input: decoding, the note state machine, the response
table, pitch and bend, controllers and program changes.

The rules act on a host that owns the parameter store, the engine and the output's play state. The
host supplies: store, engine, rate (output frames per second), playing, stopping and continuePlay
(the output's flags), and receives what a message posts in host.posted as (message, wParam) pairs,
which it handles right after the message."""

from grain_reference import SLIDER_TABLE, Div, F32, Glide, SettleAll, T

RESPONSE_TIME64 = F32(12.8)   # responses and controllers: one fifth of a second
PITCH_TIME64 = F32(0.64)      # the pitch from the key

PLAY_TOGGLE_START = 1424
PLAY_TOGGLE_STOP = 1425
CLICK_CONTROL = 1434

VELOCITY_BIT = 0x4000000
PRESSURE_BIT = 0x8000000
BEND_BIT = 0x2000000
NOTE_BIT = 0x1000000
NOTE_OR_VELOCITY = NOTE_BIT | VELOCITY_BIT
NOTE_AND_BEND = NOTE_BIT | BEND_BIT
SOURCE_BITS = 0x0F000000

DEFAULT_NOTE_RESPONSE = 1837

# Row of the response's parameter list -> parameter index; row 0 drives nothing.
RESPONSE_PARAMS = [None, 4, 6, 7, 10, 14, 15, 16, 17, 18, 19, 21, 23]

# Source bits of each row of the response's source list.
RESPONSE_SOURCES = [0, 0x4000000, 0xC000000, 0x8000000, 0x2000000, 0x3000000, 0x1000000]

# Pitch value of each key.
MIDI_NOTE_PITCH = [
    1293, 1311, 1328, 1347, 1365, 1385, 1404, 1425, 1446, 1467, 1489, 1512,
    1536, 1560, 1586, 1611, 1638, 1666, 1695, 1725, 1755, 1787, 1820, 1855,
    1890, 1928, 1966, 2006, 2048, 2092, 2137, 2185, 2234, 2286, 2341, 2398,
    2458, 2521, 2587, 2657, 2729, 2809, 2891, 2979, 3072, 3171, 3277, 3390,
    3511, 3641, 3781, 3932, 4096, 4274, 4468, 4681, 4915, 5174, 5461, 5783,
    6144, 6520, 6881, 7228, 7562, 7883, 8192, 8490, 8777, 9054, 9322, 9581,
    9830, 10072, 10306, 10533, 10752, 10965, 11171, 11371, 11565, 11754, 11937, 12115,
    12288, 12456, 12620, 12780, 12935, 13086, 13233, 13377, 13517, 13653, 13787, 13912,
    14043, 14167, 14288, 14407, 14522, 14635, 14746, 14854, 14959, 15063, 15164, 15263,
    15360, 15455, 15548, 15639, 15729, 15816, 15902, 15986, 16069, 16150, 16229, 16307,
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,
]
assert len(MIDI_NOTE_PITCH) == 128

GRAIN_PITCH = 13
SPAN_FROM_ZERO = (4, GRAIN_PITCH)   # responses that keep the present playing direction


def NotePitch(key):
    """Pitch value of a key; a key outside 0..127 reads the nearest end of the table."""
    return MIDI_NOTE_PITCH[max(0, min(127, key))]


def Spread(v):
    """A 7-bit value spread from 0..127 onto 0..128 around 64."""
    if v > 64:
        return v + 1
    if 0 < v < 64:
        return v - 1
    return v


class MidiState:
    def __init__(self):
        self.channel = 0
        self.responses = [DEFAULT_NOTE_RESPONSE, 0, 0, 0, 0, 0, 0]
        self.noteToPitch = 0
        self.stopMode = 4
        self.resetOnNewNote = 0
        self.resetOnTiedNote = 0
        self.programChange = 0
        self.bendRange = 0
        self.currentNote = -1
        self.velocity = -1
        self.bend = 0
        self.pressure = 0
        self.coarseSteps = [F32((hi - lo) / 128) for _, lo, hi, _, _ in SLIDER_TABLE]
        self.fineSteps = [F32((hi - lo) / 16384) for _, lo, hi, _, _ in SLIDER_TABLE]
        DecodeNoteResponse(self)


def DecodeNoteResponse(midi):
    word = midi.responses[0]
    midi.noteToPitch = word & 1
    midi.stopMode = 4 if word & 1 else (2 if word & 2 else 4)
    midi.resetOnNewNote = word & 8
    midi.resetOnTiedNote = word & 16
    midi.programChange = word & 32
    midi.bendRange = min((word >> 8) & 31, 24)


def LimitStoredPercents(midi):
    """At start-up, From and To percents above 100 (which the response dialog never offers) become 100."""
    for i in range(1, 7):
        word = midi.responses[i]
        percentFrom = min((word >> 8) & 0x7F, 100)
        percentTo = min(word & 0x7F, 100)
        midi.responses[i] = (word & ~0x7F7F) | (percentFrom << 8) | percentTo


def ResponseEntryError(word):
    """Why an expression entry is one the response dialog cannot produce, or None."""
    if word == 0:
        return None
    if not word & SOURCE_BITS:
        return "has no source"
    if not 1 <= (word >> 16) & 15 <= 12:
        return "has no parameter row 1..12"
    return None


# ---------------------------------------------------------------------------
# Decoding
# ---------------------------------------------------------------------------

def ApplyShortMessage(host, midi, status, d1, d2):
    """Decodes one short message and runs its rule."""
    if midi.channel > 0 and midi.channel - (status & 0x0F) != 1:
        return
    kind = status & 0xF0
    if kind < 0x80 or kind > 0xE0:
        return
    if kind == 0x90 and d2 > 0:
        midi.currentNote = d1
        midi.velocity = Spread(d2)
        NoteOnRule(host, midi)
    elif kind in (0x80, 0x90):
        NoteOffRule(host, midi, d1)
    elif kind == 0xA0:
        if d1 == midi.currentNote:
            midi.pressure = Spread(d2)
            PressureResponses(host, midi)
    elif kind == 0xD0:
        midi.pressure = Spread(d1)
        PressureResponses(host, midi)
    elif kind == 0xE0:
        msb = d2 + 1 if d2 > 64 else d2
        midi.bend = (msb - 64) * 256 + d1
        BendResponses(host, midi)
    elif kind == 0xB0:
        MapMIDIcontroller(host, midi, d1, d2)
    else:
        MapMIDIprogram(host, midi, d1)


# ---------------------------------------------------------------------------
# Notes
# ---------------------------------------------------------------------------

def NoteOnRule(host, midi):
    if midi.stopMode == 2 and host.playing and not host.continuePlay:
        MIDInoteOff(host)
        return
    if host.playing or host.stopping:
        host.continuePlay = True
    MIDInoteOn(host, midi)


def NoteOffRule(host, midi, key):
    if midi.currentNote == -1 or not host.playing or key != midi.currentNote:
        return
    if midi.noteToPitch or midi.stopMode == 4:
        midi.pressure = 0
        midi.currentNote = -1
        midi.velocity = -1
        MIDInoteOff(host)


def MIDInoteOn(host, midi):
    host.posted.append((PLAY_TOGGLE_START, 0))
    tied = host.playing
    if (tied and midi.resetOnTiedNote) or (not tied and midi.resetOnNewNote):
        engine = host.engine
        engine.sampleCounter = 0
        engine.loopPosition = 0
        SettleAll(host.store)
    host.engine.triggerPhase = 0x10000000
    if midi.noteToPitch:
        MapMIDIpitch(host, midi)
    for i in range(1, 7):
        entry = midi.responses[i]
        if entry == 0:
            break
        if entry & NOTE_OR_VELOCITY:
            MapMIDIresponse(host, midi, i, entry & NOTE_OR_VELOCITY)


def MIDInoteOff(host):
    host.posted.append((PLAY_TOGGLE_STOP, 0))


def PressureResponses(host, midi):
    if midi.currentNote <= 0:
        return
    for i in range(1, 7):
        if midi.responses[i] & PRESSURE_BIT:
            MapMIDIresponse(host, midi, i, PRESSURE_BIT)


def BendResponses(host, midi):
    if midi.noteToPitch and midi.bendRange > 0:
        MapMIDIpitch(host, midi)
    for i in range(1, 7):
        entry = midi.responses[i]
        if entry & BEND_BIT:
            MapMIDIresponse(host, midi, i, entry & NOTE_AND_BEND)


def MIDIglide(host, index, value, time64):
    Glide(host.store, index, value, time64, host.rate, host.engine.sampleCounter)


def MapMIDIpitch(host, midi):
    note = midi.currentNote
    if note != -1:
        b = NotePitch(note)
    else:
        b = abs(T(host.store.ramps[GRAIN_PITCH].current))
    r = midi.bendRange
    if r > 0:
        bend = midi.bend
        if bend > 0:
            upper, lower = NotePitch(note + r), NotePitch(note)
        else:
            upper, lower = NotePitch(note), NotePitch(note - r)
        b += Div(bend * (upper - lower), 16384)
    if host.store.ramps[GRAIN_PITCH].target < 0:
        b = -b
    MIDIglide(host, GRAIN_PITCH, b, PITCH_TIME64)


# ---------------------------------------------------------------------------
# Expression responses
# ---------------------------------------------------------------------------

def SourceValue(midi, mask):
    v = 0
    if mask & VELOCITY_BIT and midi.velocity > 0:
        v = midi.velocity
    if mask & PRESSURE_BIT:
        v += midi.pressure
    if mask == NOTE_AND_BEND:
        n = midi.currentNote if midi.currentNote != -1 else 64
        b7 = midi.bend >> 7
        if b7 > 0:
            v += n + Div((127 - n) * b7, 128)
        else:
            v += n + Div(n * b7, 128)
    elif mask == BEND_BIT:
        v = (midi.bend >> 8) + 64
    elif mask == NOTE_BIT:
        if midi.currentNote > 0:
            v += midi.currentNote
    return max(0, min(128, v))


def MapMIDIresponse(host, midi, i, mask):
    entry = midi.responses[i]
    row = (entry >> 16) & 15
    if row == 0 or row > 12:
        raise ValueError("Error in MapMIDIresponse(): Illegal response flag.")
    p = RESPONSE_PARAMS[row]
    v = SourceValue(midi, mask)
    percentFrom = (entry >> 8) & 0x7F
    percentTo = entry & 0x7F
    _, lo, hi, _, _ = SLIDER_TABLE[p]
    if p in SPAN_FROM_ZERO:
        base = 0
        span = -hi if host.store.ramps[p].target < 0 else hi
    else:
        base = lo
        span = hi - lo
    value = base + Div(percentFrom * span + Div((percentTo * span - percentFrom * span) * v, 128), 100)
    MIDIglide(host, p, max(value, lo), RESPONSE_TIME64)


# ---------------------------------------------------------------------------
# Controllers and programs
# ---------------------------------------------------------------------------

def MapMIDIcontroller(host, midi, c, v):
    if c in (120, 123) and host.playing:
        MIDInoteOff(host)
    if 4 <= c <= 31:
        k, step = c - 4, midi.coarseSteps[c - 4]
    elif 36 <= c <= 63:
        k, step = c - 36, midi.fineSteps[c - 36]
    else:
        return
    target = int(SLIDER_TABLE[k][1] + v * step)   # exact in double, truncated toward zero
    MIDIglide(host, k, target, RESPONSE_TIME64)


def MapMIDIprogram(host, midi, program):
    if not midi.programChange:
        return
    if 0 <= program <= 20:
        host.posted.append((CLICK_CONTROL, 1400 + program))
    elif 30 <= program <= 37:
        host.posted.append((CLICK_CONTROL, 1570 + program))


def ParseShortMessage(text):
    """FRAME:BYTES with one to three bytes, decimal or 0x-hex; missing bytes are 0."""
    frame, sep, byteText = text.partition(':')
    if not sep:
        raise ValueError(f"bad MIDI message: {text}")
    values = [int(b, 0) for b in byteText.split(',')]
    if not 1 <= len(values) <= 3 or any(not 0 <= b <= 255 for b in values):
        raise ValueError(f"bad MIDI bytes: {byteText}")
    frame = int(frame)
    if frame < 0:
        raise ValueError(f"bad MIDI frame: {frame}")
    return frame, tuple(values + [0] * (3 - len(values)))


def ParseResponseSetting(text):
    """K=WORD: entry K (0..6) of the response table."""
    index, sep, word = text.partition('=')
    if not sep:
        raise ValueError(f"bad MIDI response: {text}")
    index, word = int(index), int(word, 0)
    if not 0 <= index <= 6 or not 0 <= word <= 0xFFFFFFFF:
        raise ValueError(f"bad MIDI response: {text}")
    if index > 0 and ResponseEntryError(word):
        raise ValueError(f"MIDI response {index}={word} {ResponseEntryError(word)}")
    return index, word


"""Independent Python model of Morsello's grain engine and its play cycle."""

import math
import struct

# ---------------------------------------------------------------------------
# Machine arithmetic: 32-bit integers, truncating conversions, single precision
# ---------------------------------------------------------------------------

INT32_MIN = -(1 << 31)
INT32_MAX = (1 << 31) - 1
PHASE_MASK = 0x0FFFFFFF        # 28-bit source phase
PHASE_ONE = 0x10000000         # 2^28: a whole sound, a whole envelope, one trigger overflow


def Wrap32(x):
    """Two's-complement wrap of an integer to signed 32 bits."""
    x &= 0xFFFFFFFF
    return x - (1 << 32) if x & 0x80000000 else x


def T(x):
    """Float to int32 truncating toward zero; NaN and out-of-range values give INT32_MIN."""
    if isinstance(x, int):
        return x if INT32_MIN <= x <= INT32_MAX else INT32_MIN
    if x != x or math.isinf(x):
        return INT32_MIN
    t = math.trunc(x)
    return t if INT32_MIN <= t <= INT32_MAX else INT32_MIN


def Div(a, b):
    """Integer division truncating toward zero (C semantics)."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def Ushr(x, k):
    """Logical right shift of the 32-bit pattern of x."""
    return (x & 0xFFFFFFFF) >> k


def F32(x):
    """Round a double to single precision, as a store into a 32-bit float field does."""
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


# ---------------------------------------------------------------------------
# Slider table and ramped parameter store
# ---------------------------------------------------------------------------

# name, min, max, defaultPos, displayScale; one row per ParamId in index order
SLIDER_TABLE = [
    ('LoopStart', 0, 4096, 4096, 4096),          # 0
    ('LoopStartRnd', 0, 256, 256, 256),          # 1
    ('LoopLength', 1, 4096, 0, 4096),            # 2
    ('LoopLengthRnd', 0, 256, 256, 256),         # 3
    ('SfRate', -8192, 8192, -4086, 6000),        # 4
    ('SfRateScale', 0, 512, 338, 512),           # 5
    ('SfRateAm', -512, 512, 0, 512),             # 6
    ('GrainFreq', 25, 16384, 10347, 1),          # 7
    ('GrainFreqRnd', 0, 256, 256, 256),          # 8
    ('GrainFreqAm', -512, 512, 0, 512),          # 9
    ('GrainLength', 13, 4096, 3785, 1),          # 10
    ('GrainLengthRnd', 0, 256, 256, 256),        # 11
    ('GrainLengthAm', -512, 512, 0, 512),        # 12
    ('GrainPitch', -16384, 16384, -6144, 6144),  # 13
    ('GrainPitchRnd', 0, 256, 256, 256),         # 14
    ('GrainPitchAm', -512, 512, 0, 512),         # 15
    ('Gliss', -2048, 2048, 0, 512),              # 16
    ('GlissRnd', 0, 256, 256, 256),              # 17
    ('GlissAm', -512, 512, 0, 512),              # 18
    ('Attack', 0, 256, 128, 256),                # 19
    ('AttackRnd', 0, 255, 255, 256),             # 20
    ('Decay', 0, 256, 128, 256),                 # 21
    ('DecayRnd', 0, 255, 255, 256),              # 22
    ('OutputAmp', 0, 1024, 563, 512),            # 23
    ('OutputAmpAm', -512, 512, 0, 512),          # 24
    ('PanRnd', 0, 256, 256, 256),                # 25
    ('PanRndAm', -256, 256, 0, 256),             # 26
    ('ChangeTime', 1, 4096, 4033, 1),            # 27
]
PARAM_NAMES = [row[0] for row in SLIDER_TABLE]
CHANGE_TIME = 27


def ValueFromPosition(index, position):
    _, lo, hi, _, _ = SLIDER_TABLE[index]
    return lo + hi - position


class Ramp:
    def __init__(self):
        self.current = 0.0    # float32, read by the engine
        self.step = 0.0       # float32 change per 100 output frames
        self.target = 0       # int32
        self.endSample = 0    # int32 output-frame count at which the ramp ends


class ParameterStore:
    def __init__(self):
        self.ramps = [Ramp() for _ in SLIDER_TABLE]
        self.defaultValues = [0] * len(SLIDER_TABLE)


def InitParameterStore():
    store = ParameterStore()
    for index, row in enumerate(SLIDER_TABLE):
        value = ValueFromPosition(index, row[3])
        store.ramps[index].target = value
        store.ramps[index].current = F32(float(value))
        store.defaultValues[index] = value
    return store


def Glide(store, index, value, time64, rate, sampleCounter):
    ramp = store.ramps[index]
    ramp.target = value
    duration = math.trunc(rate * time64 * 0.015625)
    if duration <= 0:
        # A change time of 0 or below: the change happens at once.
        ramp.current = F32(float(value))
        ramp.step = 0.0
    else:
        ramp.step = F32(float(value + 100000) - (ramp.current + 100000))
        ramp.step = F32(ramp.step / duration)
        ramp.step = F32(ramp.step * 100)
    ramp.endSample = Wrap32(sampleCounter + duration)


def SetFromSlider(store, index, value, rate, sampleCounter):
    if index == CHANGE_TIME:
        ramp = store.ramps[index]
        ramp.target = value
        ramp.current = F32(float(value))
        return
    Glide(store, index, value, float(store.ramps[CHANGE_TIME].target), rate, sampleCounter)


def AdvanceRamps(store, counter):
    """The end and the counter are 32-bit counts: frames left is their difference modulo 2^32.
    A ramp past its end that still has a step (it ended between two ticks) lands now."""
    for ramp in store.ramps:
        left = Wrap32(ramp.endSample - counter)
        if left < 0 and ramp.step == 0.0:
            continue
        if left < 100:
            ramp.current = F32(float(ramp.target))
            ramp.step = 0.0   # landed: a tick that takes it for running again adds nothing
        else:
            ramp.current = F32(ramp.current + ramp.step)


def SettleAll(store):
    for ramp in store.ramps:
        ramp.current = F32(float(ramp.target))
        ramp.step = 0.0
        ramp.endSample = 0


# ---------------------------------------------------------------------------
# Engine state, grain pool and constant tables
# ---------------------------------------------------------------------------

TEST_TONE_FRAMES = 8192
POOL_BLOCK = 64
RANDOM_SEED = 381296920


def BuildEnvelopeTable():
    pi32 = 3.1415927410125732   # pi in single precision
    return [T(16384 * math.cos(pi32 * (i / 8192 - 1)) + 16384) for i in range(8192)]


def BuildPanTable():
    step = 0.0001917476038215682   # pi / 16384 in single precision
    return [T(32767 * math.sin(i * step)) for i in range(8193)]


def BuildTestTone():
    w = -157.0796356201172   # -50 pi in single precision
    tone = [T(32767 * math.sin(w * (1 - i / TEST_TONE_FRAMES))) for i in range(TEST_TONE_FRAMES)]
    return tone + [0, 0]


class SourceSound:
    def __init__(self):
        self.samples = []
        self.frames = 0
        self.channels = 1
        self.channelSelect = 0
        self.unitsPerFrame = 0
        self.unitsPerFrameF = 0.0
        self.amptable = []
        self.rate = 22050   # samples per second of the source's format record


class Grain:
    def __init__(self):
        self.next = None
        self.nextFree = None
        self.ampLeft = 0       # Q15
        self.ampRight = 0      # Q15
        self.increment = 0     # 28-bit phase advance per output frame
        self.position = 0      # 28-bit source phase
        self.remaining = 0
        self.decayLength = 0
        self.attackPhase = 0
        self.attackStep = 0
        self.decayPhase = 0
        self.decayStep = 0
        self.glissStep = 0.0   # float32
        self.age = 0


class GrainEngine:
    def __init__(self, store):
        self.store = store
        self.source = SourceSound()
        self.loopPosition = 0
        self.loopIncrement = 0
        self.loopLength = 0
        self.loopJump = 0
        self.triggerPhase = 0
        self.triggerIncrement = 0
        self.unitsPerOutputSample = 0
        self.rateRatio = 0
        self.activeGrainCount = 0
        self.sampleCounter = 0
        self.controlCountdown = 0
        self.syncGrainToLoop = False
        self.random = RANDOM_SEED
        self.head = Grain()
        self.testTone = []
        self.envelopeTable = []
        self.panTable = []
        self.panCentre = 0
        self.rate = 22050        # output rate
        self.stereo = False      # two output channels
        self.stopping = False    # a stop is in progress


def NextRandom(engine):
    """Advances the generator; returns the new state as a signed 32-bit number."""
    engine.random = (engine.random * 1664525 + 1013904223) & 0xFFFFFFFF
    return Wrap32(engine.random)


def AllocatePoolBlock():
    block = [Grain() for _ in range(POOL_BLOCK)]
    for k in range(POOL_BLOCK - 1):
        block[k].nextFree = block[k + 1]
    return block


def AcquireGrain(engine):
    head = engine.head
    if head.nextFree is None:
        head.nextFree = AllocatePoolBlock()[0]
    g = head.nextFree
    head.nextFree = g.nextFree
    g.next = head.next
    head.next = g
    return g


def ReleaseGrain(engine, predecessor, g):
    head = engine.head
    predecessor.next = g.next
    g.nextFree = head.nextFree
    head.nextFree = g
    engine.activeGrainCount -= 1


def SelectTestTone(engine, fullReset):
    src = engine.source
    src.rate = 22050
    src.samples = engine.testTone
    src.channels = 1
    src.frames = TEST_TONE_FRAMES
    src.unitsPerFrameF = 32768.0
    if fullReset:
        src.unitsPerFrame = 32768
        src.amptable = [16384] * 8192


def InitEngine(store):
    engine = GrainEngine(store)
    engine.testTone = BuildTestTone()
    engine.envelopeTable = BuildEnvelopeTable()
    engine.panTable = BuildPanTable()
    engine.panCentre = engine.panTable[4096]
    SelectTestTone(engine, True)
    block = AllocatePoolBlock()
    engine.head = block[0]
    engine.head.nextFree = block[1]
    return engine


def PrepareStart(engine, restartLoopOnPlay):
    engine.sampleCounter = 0
    if restartLoopOnPlay:
        engine.loopPosition = 0
    engine.triggerPhase = PHASE_ONE
    SettleAll(engine.store)


def ReadAmptable(src, index):
    """Loudness lookup: indexes past the table wrap around it; an empty table reads 16384."""
    if not src.amptable:
        return 16384
    return src.amptable[index % len(src.amptable)]


def P(engine, index):
    return engine.store.ramps[index].current


# ---------------------------------------------------------------------------
# Grain spawner
# ---------------------------------------------------------------------------

def SpawnStartPosition(engine, g):
    r = NextRandom(engine)
    r1 = T(P(engine, 1))
    v = T(engine.loopLength * 2.0 ** -28 * (r >> 8))
    offset = (((v * r1) >> 8) * r1) >> 4
    g.position = ((T(P(engine, 0)) << 16) + offset + engine.loopPosition) & PHASE_MASK


def SpawnDuration(engine, g, length, e):
    r = NextRandom(engine)
    if length == 0:
        # No deviation and no loudness step (it would divide by zero): one frame.
        g.remaining = 1
        return
    d = 0xFFFFFFFF // length
    q = Div(r, d)
    dev = T(q * P(engine, 11) * 0.010416666977107525)
    if length + dev < 100:
        dev += length
    g.remaining = length + dev
    g.remaining += Div(T(e * P(engine, 12) * 16), Div(0x10000000, g.remaining))
    g.remaining = max(g.remaining, 1)


def AmplitudeFollower(engine, e):
    """Returns (a, amAmp) of the "a->a" control: the grain gain follows the loudness or its complement."""
    a = T(P(engine, 24))
    if a < 0:
        a = -a
        s = 32767 - e
    else:
        s = e
    return a, Div(a * s, 512)


def SpawnStereoGains(engine, g, e):
    r = NextRandom(engine)
    angle = Ushr(r, 19)
    pan = T(P(engine, 25))
    m = T(P(engine, 26))
    if m < 0:
        m = -m
        s = 32767 - e
    else:
        s = e
    amPan = Div(s * m, 256)
    if m + pan > 256:
        pan = 256 - m
    w = (pan << 7) + amPan
    left = Div(engine.panTable[angle] * w, 32768)
    right = Div(engine.panTable[8192 - angle] * w, 32768)
    c = 256 - Div(amPan, 128) - pan
    left += Div(engine.panCentre * c, 256)
    right += Div(engine.panCentre * c, 256)
    a, amAmp = AmplitudeFollower(engine, e)
    g.ampLeft = Div(amAmp * left, 32768) + Div(left * (512 - a), 512)
    g.ampRight = Div(amAmp * right, 32768) + Div(right * (512 - a), 512)


def SpawnMonoGain(engine, g, e):
    a, amAmp = AmplitudeFollower(engine, e)
    g.ampLeft = amAmp + Div(engine.panCentre * (512 - a), 512)


def PitchRatio(x):
    """Signed playback ratio of the "pitch" value x, each intermediate stored as float."""
    if x == 0:
        return 0.0
    y = abs(x)
    f = F32(y / (8192 - y / 3))
    k = F32(f - 1) if y >= 6144 else F32(1 - 1 / f)
    v = F32(math.pow(2.0, k))
    return v if x > 0 else -v


def SpawnSpeed(engine, g, e):
    src = engine.source
    v = PitchRatio(P(engine, 13))
    r = NextRandom(engine)
    r14 = T(P(engine, 14))
    pitchRnd = Div(Div((r >> 9) * r14, src.frames) * r14, 256)
    a15 = T(P(engine, 15))
    amPitch = Div((a15 * 32 if a15 > 0 else a15 * 8) * e, src.frames)
    amTerm = T((v + 1 if v >= 0 else v - 1) * amPitch)
    g.increment = T((src.unitsPerFrameF * v + (amTerm + pitchRnd)) / engine.rateRatio * 2048 + 0.5)


def SpawnGlissando(engine, g, e):
    r = NextRandom(engine)
    glissRnd = T((r >> 16) * P(engine, 17) * 2.0 ** -12)
    a18 = T(P(engine, 18))
    amGliss = Div(a18 * e, 4096) if a18 > 0 else Div(a18 * e, 2048)
    kg = (amGliss + 2 * (T(P(engine, 16)) + glissRnd)) / 1024
    target = F32(math.pow(2.0, kg) * g.increment)
    delta = F32(target - g.increment)
    g.glissStep = F32(delta / g.remaining)
    g.increment &= PHASE_MASK
    g.age = 0


def SpawnAttack(engine, g):
    a19 = T(P(engine, 19))
    attackLen = Div(g.remaining * a19, 256)
    if attackLen <= 0:
        g.attackPhase = PHASE_ONE
        return
    g.attackPhase = 0
    g.attackStep = Div(0x10000000, attackLen)
    r = NextRandom(engine)
    rA = T(Div(r >> 13, a19) * P(engine, 20))
    if g.attackStep + rA < 0:
        g.attackStep = -rA
    else:
        g.attackStep += rA


def SpawnDecay(engine, g):
    g.decayPhase = PHASE_MASK
    g.decayLength = T(g.remaining * P(engine, 21) * 0.00390625)
    if g.decayLength <= 0:
        return
    r = NextRandom(engine)
    s = Ushr(r, 2)
    d = Div(Div(0x10000000, g.remaining + g.decayLength), 2)
    s = Div(s, d)
    g.decayLength = T(s * P(engine, 22) * (-1 / 1024) + g.decayLength)
    if g.decayLength <= 0:
        g.decayLength = s >> 4
    if g.decayLength > g.remaining:
        g.decayLength = g.remaining - (s >> 4)
    if g.decayLength > 0:
        g.decayStep = Div(0x10000000, g.decayLength)


def SpawnGrain(engine):
    src = engine.source
    g = AcquireGrain(engine)
    SpawnStartPosition(engine, g)
    length = T(engine.rate * P(engine, 10) * P(engine, 10) * 2.0 ** -20)
    e = ReadAmptable(src, Div(Div(g.position, src.unitsPerFrame) + Div(length, 8), 100))
    SpawnDuration(engine, g, length, e)
    if engine.stereo:
        SpawnStereoGains(engine, g, e)
    else:
        SpawnMonoGain(engine, g, e)
    SpawnSpeed(engine, g, e)
    SpawnGlissando(engine, g, e)
    SpawnAttack(engine, g)
    SpawnDecay(engine, g)
    return True


# ---------------------------------------------------------------------------
# Control-rate update
# ---------------------------------------------------------------------------

def ControlTick(engine):
    src = engine.source
    AdvanceRamps(engine.store, engine.sampleCounter)
    phase = Wrap32((T(P(engine, 0)) << 16) + engine.loopPosition) & PHASE_MASK
    e = ReadAmptable(src, Div(Div(phase, src.unitsPerFrame), 100))
    engine.loopLength = Wrap32((T(P(engine, 2)) << 16) + engine.loopJump)

    inc = T(T(P(engine, 4)) / (P(engine, 5) * -11 + 6000) * src.unitsPerFrameF)
    inc = T(Div(inc * e, 1024) * P(engine, 6) * 2.0 ** -14 + inc)
    engine.loopIncrement = Wrap32(Div(inc * 2048, engine.rateRatio))

    r7 = T(P(engine, 7))
    trig = T(Div(engine.unitsPerOutputSample * r7 * 35, 16670 - r7))
    r = NextRandom(engine)
    dev = T(r / (536870912.0 / trig) * P(engine, 8) * 0.00390625)
    if Div(0x20000000, trig) == 0:
        dev = 0
    trig = Wrap32(trig + dev)
    engine.triggerIncrement = T((trig >> 4) * e * 2.0 ** -15 * P(engine, 9) * 0.03125 + trig)


# ---------------------------------------------------------------------------
# Sample renderer
# ---------------------------------------------------------------------------

def EnvelopeGain(engine, phase):
    """Envelope table entry for a 28-bit phase; a phase run below 0 reads the first entry."""
    return engine.envelopeTable[max(phase >> 15, 0)]


def Interpolate(samples, p, channels, t, h):
    s0 = samples[p]
    return s0 + Div((samples[p + channels] - s0) * t, h)


def MixGrain(engine, g, base, end, h):
    """Mixes one frame of grain g; returns its (left, right) contributions."""
    src = engine.source
    ch = src.channels
    i = g.position // h
    t = g.position % h
    p = base + i * ch
    if p > end:
        p -= src.frames * ch
    u = Interpolate(src.samples, p, ch, t, h)
    right = 0
    if engine.stereo:
        q = p + 1 if src.channelSelect == 3 else p
        v = Interpolate(src.samples, q, ch, t, h)
        if g.attackPhase < PHASE_ONE:
            v = (v * EnvelopeGain(engine, g.attackPhase)) >> 15
        if g.decayLength >= g.remaining:
            v = (v * EnvelopeGain(engine, g.decayPhase)) >> 15
        right = Div(g.ampRight * v, 32768)
    elif src.channelSelect == 3:
        u = (u + src.samples[p + 1]) >> 1
    g.position = T(g.glissStep * g.age + g.increment + g.position) & PHASE_MASK
    g.age += 1
    if g.attackPhase < PHASE_ONE:
        u = (u * EnvelopeGain(engine, g.attackPhase)) >> 15
        g.attackPhase = Wrap32(g.attackPhase + g.attackStep)
    if g.decayLength >= g.remaining:
        u = (u * EnvelopeGain(engine, g.decayPhase)) >> 15
        g.decayPhase = Wrap32(g.decayPhase - g.decayStep)
    return Div(g.ampLeft * u, 32768), right


def WrapLoop(engine):
    if engine.loopPosition > engine.loopLength:
        r = NextRandom(engine)
        engine.loopJump = T((r >> 8) * P(engine, 3) * 0.0625)
        engine.loopPosition = Wrap32(engine.loopPosition - engine.loopLength)
    elif engine.loopPosition < 0:
        r = NextRandom(engine)
        engine.loopJump = Wrap32(Div(T(P(engine, 3)) * (r >> 8), 16))
        engine.loopPosition = Wrap32(engine.loopPosition + engine.loopLength)
    else:
        return
    if engine.syncGrainToLoop:
        engine.triggerPhase = PHASE_ONE


def Clamp16(x):
    return max(-32768, min(32767, x))


def RenderBuffer(engine, frameCount):
    """Renders frameCount frames; returns the interleaved 16-bit samples."""
    src = engine.source
    h = T(src.unitsPerFrameF)
    base = 1 if src.channelSelect == 2 else 0
    end = base + src.frames * src.channels
    out = []
    for _ in range(frameCount):
        # Control tick every 100 frames, counted across buffers.
        if engine.controlCountdown == 0:
            ControlTick(engine)
            engine.controlCountdown = 99
        else:
            engine.controlCountdown -= 1
        # Trigger.
        if engine.triggerPhase & ~PHASE_MASK:
            engine.triggerPhase &= PHASE_MASK
            if not engine.stopping and SpawnGrain(engine):
                engine.activeGrainCount += 1
        # Mix.
        left = right = 0
        predecessor = engine.head
        g = predecessor.next
        while g is not None:
            dl, dr = MixGrain(engine, g, base, end, h)
            left = Wrap32(left + dl)
            right = Wrap32(right + dr)
            g.remaining -= 1
            following = g.next
            if g.remaining == 0:
                ReleaseGrain(engine, predecessor, g)
            else:
                predecessor = g
            g = following
        # Accumulators and loop wrap.
        engine.triggerPhase = Wrap32(engine.triggerPhase + engine.triggerIncrement)
        engine.loopPosition = Wrap32(engine.loopPosition + engine.loopIncrement)
        WrapLoop(engine)
        # Output.
        a = T(P(engine, 23))
        out.append(Clamp16(Div(left * a, 512)))
        if engine.stereo:
            out.append(Clamp16(Div(right * a, 512)))
        engine.sampleCounter = Wrap32(engine.sampleCounter + 1)
    return out


# ---------------------------------------------------------------------------
# Play cycle: output format, start and stop
# ---------------------------------------------------------------------------

class OutputConfig:
    def __init__(self, rate, stereo, bufferFrames, softStop, restartLoopOnPlay):
        self.rate = rate
        self.stereo = stereo
        self.bufferFrames = bufferFrames
        self.softStop = softStop
        self.restartLoopOnPlay = restartLoopOnPlay


class Output:
    """The output's play state; the stop in progress is the engine's stopping flag, which the renderer reads."""

    def __init__(self, config):
        self.config = config
        self.playing = False        # the device is open and the cycle runs
        self.continuePlay = False   # a start keeps the open device and cancels a stop


def OutputFormat(config):
    """Returns the output format record (tag, channels, rate, avg bytes, block align, bits, extra)."""
    channels = 2 if config.stereo else 1
    return (1, channels, config.rate, channels * config.rate * 2, channels * 2, 16, 0)


def DeriveOutputFormat(config, engine):
    engine.unitsPerOutputSample = (1 << 28) // config.rate
    engine.rate = config.rate
    engine.stereo = config.stereo


def StartPlayback(output, engine, keepState):
    config = output.config
    if not (output.continuePlay and output.playing):
        DeriveOutputFormat(config, engine)
        engine.rateRatio = (config.rate * 2048) // engine.source.rate
    if not keepState:
        PrepareStart(engine, config.restartLoopOnPlay)
    output.playing = True
    output.continuePlay = False
    engine.stopping = False


def CloseOutput(output, engine):
    if not output.playing:
        return
    output.playing = False
    engine.stopping = False


def StopPlayback(output, engine):
    if engine.stopping:
        return
    engine.stopping = True
    config = output.config
    if not config.softStop:
        CloseOutput(output, engine)
        return
    half = config.rate // 2
    g = engine.head.next
    while g is not None:
        if g.remaining >= half:
            limit = Div(0x10000000, g.remaining)
            if g.attackStep > limit:
                g.attackStep = limit
            g.remaining = half
            g.decayLength = half
            g.decayStep = Div(0x10000000, half)
        g = g.next


def TogglePlay(output, engine, keepState):
    """The Play toggle: stops a playing output unless it is to continue, else starts or continues."""
    if not output.continuePlay and output.playing and not engine.stopping:
        StopPlayback(output, engine)
        return
    if engine.stopping:
        output.continuePlay = True
    StartPlayback(output, engine, keepState)


# ---------------------------------------------------------------------------
# Source sound files
# ---------------------------------------------------------------------------

class SoundfileError(Exception):
    """A sound that does not load (exit code 1)."""


class BadInput(Exception):
    """A session that cannot run as asked (exit code 2)."""


def ReadU16(data, offset):
    return struct.unpack_from('<H', data, offset)[0]


def ReadU32(data, offset):
    return struct.unpack_from('<I', data, offset)[0]


def BuildAmptable(src):
    n = src.frames // 100
    if n < 20:
        src.amptable = [16384] * n
        return
    omega = 6.28318530718 / src.rate
    b = 2 - math.cos(10 * omega)
    a = b - math.sqrt(b * b - 1)
    c1 = F32(a)
    c0 = F32(1 - a)
    samples, ch = src.samples, src.channels
    work = [0.0] * n
    y = 0.0   # filter state, double
    p = 0.0   # running peak, float32

    def FilterBlocks(first, last):
        """Filters blocks first..last of 100 frames of the first channel into work, raising the peak."""
        nonlocal y, p
        frame = first * 100
        for k in range(first, last + 1):
            for _ in range(100):
                x = samples[frame * ch]
                y = c0 * (x * x) + c1 * y
                frame += 1
            e = math.sqrt(y)
            work[k] = F32(e)
            if e > p:
                p = work[k]

    FilterBlocks(n - 20, n - 2)   # warm-up: leaves the state with which the sound's start is entered
    FilterBlocks(0, n - 2)
    table = [0] * n
    if p > 0:
        scale = F32(32767 / p)
        for k in range(n - 1):
            table[k] = T(work[k] * scale)
    table[n - 1] = Div(table[0] + table[n - 2], 2)
    src.amptable = table


def LoadSoundfile(engine, path, outputRate):
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError as err:
        raise SoundfileError(f"Error: could not open {path}: {err.strerror}")
    if len(data) < 20 or data[0:4] != b'RIFF' or data[8:12] != b'WAVE' or data[12:16] != b'fmt ':
        raise SoundfileError(f"Error: {path} is not a WAV file")
    fmtSize = ReadU32(data, 16)
    fmt = data[20:20 + fmtSize]
    if len(fmt) < 16:
        raise SoundfileError("Error: format chunk too short")
    if ReadU16(fmt, 14) != 16:
        raise SoundfileError("Error: Only 16-bit sound files supported")
    if ReadU16(fmt, 0) != 1:
        raise SoundfileError("Error: Unsupported wave file type")
    channels, rate, blockAlign = ReadU16(fmt, 2), ReadU32(fmt, 4), ReadU16(fmt, 12)
    if channels == 0 or blockAlign < 2 * channels:
        raise SoundfileError("Error: bad block align")
    pos = 20 + fmtSize + (fmtSize & 1)
    while True:
        if pos + 8 > len(data):
            raise SoundfileError("Error: Could not find sound data block")
        chunkId, size = data[pos:pos + 4], ReadU32(data, pos + 4)
        pos += 8
        if chunkId == b'data':
            break
        pos += size + (size & 1)
    if size == 0:
        raise SoundfileError("Error: Empty data block")
    if pos + size > len(data):
        raise SoundfileError(f"Error reading data from {path}")
    src = engine.source
    frames = size // blockAlign
    unitsPerFrame = T((1 << 28) / frames)
    h = unitsPerFrame + channels // 2
    tailFrames = max((1 << 28) % h, 2)
    count = size // 2
    samples = list(struct.unpack_from(f'<{count}h', data, pos))
    tailStart = frames * channels
    samples = samples[:tailStart] + [0] * (tailFrames * channels)
    samples[tailStart + 1] = Div(samples[0] + samples[tailStart], 2)
    if channels == 2:
        samples[tailStart + 2] = Div(samples[tailStart + 1] + samples[1], 2)
    src.samples = samples
    src.frames = frames
    src.channels = channels
    src.rate = rate
    src.unitsPerFrame = unitsPerFrame
    src.unitsPerFrameF = F32(float(h))
    src.channelSelect = 3 if channels == 2 else 1
    BuildAmptable(src)
    engine.rateRatio = (outputRate * 2048) // rate

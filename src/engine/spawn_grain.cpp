// Grain start: position, duration, gains, speed, glissando, attack and decay, fixed for its life.
#include "engine/spawn_grain.h"

#include <cmath>

#include "engine/fixed_point.h"

namespace morsello {

namespace {

// Turns the parameters current at the trigger into one filled grain record. SpawnGrain takes a
// record from the pool, fixes the start, and reads one loudness e near it that then bends
// duration, gains, pitch and glissando. The duration must be final before glissando, attack and
// decay, which are worked out from it. The helpers share the engine's random generator, so moving
// or dropping a draw changes what the later ones get.
constexpr double kTwoPowMinus28 = 1.0 / 268435456.0;
constexpr double kTwoPowMinus20 = 1.0 / 1048576.0;
constexpr double kTwoPowMinus12 = 1.0 / 4096.0;
constexpr double kOneNinetySixthSingle = 0.010416666977107525;  // 1/96 rounded to float

struct Params {
    const ParameterStore& store;
    double operator()(ParamId id) const { return static_cast<double>(Current(store, id)); }
    int32_t Int(ParamId id) const { return T((*this)(id)); }
};

// Loudness a->x controls: a negative amount follows the complement of the loudness.
struct SignedAmount {
    int32_t amount;    // |a|
    int32_t loudness;  // e, or 32767 - e for a negative a
};
// An amount of -128 at loudness 30000 gives 128 and 2767, so the callers' formulas need no case
// for the sign.
SignedAmount Fold(int32_t a, int32_t e) {
    return a < 0 ? SignedAmount{-a, 32767 - e} : SignedAmount{a, e};
}

int32_t StartPosition(GrainEngine& engine, const Params& p) {
    const int32_t r = NextRandomSigned(engine);
    const int64_t r1 = p.Int(ParamId::LoopStartRnd);
    // r >> 8 lies within 2^23 either way, so v is at most 1/32 of the loop length; at 256 the next
    // line multiplies it by 65536 / 4096 = 16.
    const int64_t v = T(static_cast<double>(engine.loopLength) * kTwoPowMinus28 * static_cast<double>(r >> 8));
    // Quadratic in the slider: at most half the loop length either way at 256.
    const int32_t offset = Low32((((v * r1) >> 8) * r1) >> 4);
    const int32_t start = ShiftLeft(p.Int(ParamId::LoopStart), 16);
    return WrapAdd(WrapAdd(start, offset), engine.loopPosition) & kPhaseMask;
}

// Random deviation of the nominal duration len: q runs about -len/2 .. +len/2.
int32_t DurationDeviation(int32_t r, int32_t len, const Params& p) {
    if (len <= 0) return 0;
    // With len 1000, d is 4294967 and the largest r gives q = 500; a GrainLengthRnd of 96 passes
    // that whole, 48 gives 250.
    const uint32_t d = 0xFFFFFFFFu / static_cast<uint32_t>(len);
    const int64_t q = int64_t{r} / int64_t{d};
    return T(static_cast<double>(q) * p(ParamId::GrainLengthRnd) * kOneNinetySixthSingle);
}

void StereoGains(Grain& g, GrainEngine& engine, const Params& p, int32_t e) {
    const EngineTables& tables = engine.tables;
    const int32_t angle = static_cast<int32_t>(LogicalShiftRight(NextRandomSigned(engine), 19));  // 0..8191
    int32_t pan = p.Int(ParamId::PanRnd);
    const SignedAmount m = Fold(p.Int(ParamId::PanRndAm), e);
    const int32_t amPan = Low32(int64_t{m.loudness} * m.amount / 256);
    if (m.amount + pan > 256) pan = 256 - m.amount;

    const int64_t w = int64_t{pan} * 128 + amPan;
    int32_t left = Low32(tables.pan[angle] * w / 32768);
    int32_t right = Low32(tables.pan[8192 - angle] * w / 32768);
    // The centre gets what the spread leaves: pan 64 with amPan 0 gives w = 8192, a quarter of the
    // table gain, and centre 192, three quarters of panCentre.
    const int64_t centre = int64_t{256} - amPan / 128 - pan;
    left = WrapAdd(left, Low32(tables.panCentre * centre / 256));
    right = WrapAdd(right, Low32(tables.panCentre * centre / 256));

    // The amount counts in 512ths: 256 at loudness 16384 gives amAmp 8192, a quarter of the gain,
    // and the fixed half is added to make three quarters.
    const SignedAmount a = Fold(p.Int(ParamId::OutputAmpAm), e);
    const int64_t amAmp = int64_t{a.amount} * a.loudness / 512;
    g.ampLeft = Low32(amAmp * left / 32768 + int64_t{left} * (512 - a.amount) / 512);
    g.ampRight = Low32(amAmp * right / 32768 + int64_t{right} * (512 - a.amount) / 512);
}

void MonoGain(Grain& g, const GrainEngine& engine, const Params& p, int32_t e) {
    const SignedAmount a = Fold(p.Int(ParamId::OutputAmpAm), e);
    const int64_t amAmp = int64_t{a.amount} * a.loudness / 512;
    g.ampLeft = Low32(amAmp + int64_t{engine.tables.panCentre} * (512 - a.amount) / 512);
}

// Signed playback ratio from "pitch": 6144 = x1, 16384 = x32, negative plays backwards.
float SpeedRatio(double x) {
    if (x == 0.0) return 0.0f;
    const double y = std::fabs(x);
    const float f = static_cast<float>(y / (8192.0 - y / 3.0));
    // f is 1 at 6144 and 6 at 16384, hence 2^0 and 2^5. Below 6144 the exponent 1 - 1/f falls
    // without limit as y nears 0, so the speed fades towards a standstill.
    const float k = y >= 6144.0 ? static_cast<float>(static_cast<double>(f) - 1.0)
                                : static_cast<float>(1.0 - 1.0 / static_cast<double>(f));
    const float v = static_cast<float>(std::pow(2.0, static_cast<double>(k)));
    return x < 0.0 ? -v : v;
}

int32_t Increment(GrainEngine& engine, const Params& p, int32_t e) {
    const SourceSound& source = engine.source;
    const float v = SpeedRatio(p(ParamId::GrainPitch));

    const int32_t r = NextRandomSigned(engine);
    const int64_t r14 = p.Int(ParamId::GrainPitchRnd);
    const int32_t pitchRnd = Low32((int64_t{r >> 9} * r14 / source.frames) * r14 / 256);

    const int64_t a15 = p.Int(ParamId::GrainPitchAm);
    const int64_t amPitch = (a15 > 0 ? a15 * 32 : a15 * 8) * e / source.frames;
    // The sign test is on the float, so -0 counts as positive.
    const double around = v >= 0.0f ? static_cast<double>(v) + 1.0 : static_cast<double>(v) - 1.0;
    // around carries the sign of the playback direction, so a positive amount speeds up a backward
    // grain too: v = -1 gives -2. At v = 0 it is 1, so loudness can still move the grain.
    const int32_t amTerm = T(around * static_cast<double>(amPitch));

    const double advance = static_cast<double>(source.unitsPerFrameF) * static_cast<double>(v) +
                           static_cast<double>(WrapAdd(amTerm, pitchRnd));
    return T(advance / static_cast<double>(engine.rateRatio) * 2048.0 + 0.5);
}

float GlissStep(GrainEngine& engine, const Params& p, int32_t e, int32_t increment, int32_t remaining) {
    const int32_t r = NextRandomSigned(engine);
    const int32_t glissRnd = T(static_cast<double>(r >> 16) * p(ParamId::GlissRnd) * kTwoPowMinus12);
    const int64_t a18 = p.Int(ParamId::GlissAm);
    const int64_t amGliss = a18 > 0 ? a18 * e / 4096 : a18 * e / 2048;
    const int64_t octaves = amGliss + 2 * (int64_t{p.Int(ParamId::Gliss)} + glissRnd);
    // A Gliss of 512 alone is one octave: kg = 1, the target is twice the increment, and the
    // change is spread evenly over the remaining frames.
    const double kg = static_cast<double>(octaves) / 1024.0;
    const float target = static_cast<float>(std::pow(2.0, kg) * static_cast<double>(increment));
    const float change = static_cast<float>(static_cast<double>(target) - static_cast<double>(increment));
    return static_cast<float>(static_cast<double>(change) / static_cast<double>(remaining));
}

void Attack(Grain& g, GrainEngine& engine, const Params& p) {
    const int32_t attack = p.Int(ParamId::Attack);
    const int32_t attackLen = Low32(int64_t{g.remaining} * attack / 256);
    // An attack of 0 or less also leaves here, which keeps the division by attack below from a
    // zero divisor.
    if (attackLen <= 0) {
        g.attackPhase = kPhaseOne;  // no attack, no draw
        return;
    }
    g.attackPhase = 0;
    g.attackStep = kPhaseOne / attackLen;
    const int32_t r = NextRandomSigned(engine);
    const int32_t rA = T(static_cast<double>((r >> 13) / attack) * p(ParamId::AttackRnd));
    const int64_t sum = int64_t{g.attackStep} + rA;
    // A negative sum means rA is negative and outweighs the step; using -rA keeps the attack phase
    // rising.
    g.attackStep = sum < 0 ? -rA : Low32(sum);
}

void Decay(Grain& g, GrainEngine& engine, const Params& p) {
    g.decayPhase = kPhaseMask;
    g.decayLength = T(static_cast<double>(g.remaining) * p(ParamId::Decay) * 0.00390625);
    if (g.decayLength <= 0) return;  // no decay, no draw

    int32_t s = static_cast<int32_t>(LogicalShiftRight(NextRandomSigned(engine), 2));
    const int32_t d = (kPhaseOne / (g.remaining + g.decayLength)) / 2;
    s = s / d;
    g.decayLength = T(static_cast<double>(s) * p(ParamId::DecayRnd) * (-1.0 / 1024.0) +
                      static_cast<double>(g.decayLength));
    if (g.decayLength <= 0) g.decayLength = s >> 4;
    // The fallback s >> 4 can itself be longer than the grain, so this limit has to come after it.
    if (g.decayLength > g.remaining) g.decayLength = g.remaining - (s >> 4);
    if (g.decayLength > 0) g.decayStep = kPhaseOne / g.decayLength;
}

}  // namespace

bool SpawnGrain(GrainEngine& engine, const ParameterStore& store, OutputShape output) {
    Grain* found = AcquireGrain(engine.pool);
    // Leaves before the first draw, so a refused grain does not shift the random sequence.
    if (!found) return false;
    Grain& g = *found;
    const Params p{store};
    const SourceSound& source = engine.source;

    // Start position around the loop read point.
    g.position = StartPosition(engine, p);

    // Nominal duration, and the loudness one eighth of it after the start.
    const double lengthParam = p(ParamId::GrainLength);
    const int32_t len = T(static_cast<double>(output.rate) * lengthParam * lengthParam * kTwoPowMinus20);
    const int32_t e = Loudness(source, static_cast<uint32_t>((g.position / source.unitsPerFrame + len / 8) / 100));

    // Random duration; grains nominally under 100 frames are lengthened by their own length.
    int32_t dev = DurationDeviation(NextRandomSigned(engine), len, p);
    // The test is on the length after the deviation: 150 with -60 gives 90, so dev becomes 90 and
    // the grain lasts 240.
    if (int64_t{len} + dev < 100) dev = WrapAdd(dev, len);
    g.remaining = WrapAdd(len, dev);

    // Loudness to duration, then at least one frame.
    if (g.remaining > 0) {
        // am / per is about am * remaining / kPhaseOne, so the change grows with the duration. per
        // is 0 for a grain longer than kPhaseOne, which then skips the loudness.
        const int32_t per = kPhaseOne / g.remaining;
        if (per != 0) {
            const int32_t am = T(static_cast<double>(e) * p(ParamId::GrainLengthAm) * 16.0);
            g.remaining = WrapAdd(g.remaining, am / per);
        }
    }
    // GlissStep divides by this value, and a strongly negative loudness amount can push it below
    // 1.
    if (g.remaining < 1) g.remaining = 1;

    // Gains.
    if (output.stereo)
        StereoGains(g, engine, p, e);
    else
        MonoGain(g, engine, p, e);

    // Speed and glissando.
    const int32_t increment = Increment(engine, p, e);
    // Takes the signed increment, before the mask below, so the step keeps the direction of a
    // backward grain.
    g.glissStep = GlissStep(engine, p, e, increment, g.remaining);
    g.increment = increment & kPhaseMask;
    g.age = 0;

    // Envelope.
    Attack(g, engine, p);
    Decay(g, engine, p);
    return true;
}

}  // namespace morsello

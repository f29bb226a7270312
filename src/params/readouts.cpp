// Readout texts of every parameter kind, formatted as printf formats them.
#include "params/readouts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "app/instrument.h"
#include "engine/source_sound.h"

namespace morsello {

namespace {

// Turns parameter targets into the texts shown for the sliders. ComputeReadout picks a helper by
// ParamId and gets back a value text plus, where they apply, a second figure and a change-time
// text, which ShowReadoutTexts passes to the platform. The helpers read targets and not the
// gliding current values, so a readout shows where a glide will land. Parameters that depend on
// each other share a helper, so moving either one refreshes their common figure.
constexpr int kTextSize = 400;  // every status text fits the program's one message buffer
// Stands in front of the change-time text, beside its slider.
constexpr const char* kChangeTimeMarker = "\u2022";

// Text beyond 399 characters is cut, not written past the array. The attribute lets the compiler
// check the arguments against the format, counting both from 1.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Targets are read as 32-bit floats; arithmetic on them is done in double precision and the
// figures the readouts hold are rounded to single precision where they are kept.
float TargetF(const ParameterStore& store, ParamId id) { return static_cast<float>(Target(store, id)); }
double Scale(ParamId id) { return SliderTable[Index(id)].displayScale; }
// The target as a share of its row's displayScale; the division is done in double because Scale
// returns one.
double Fraction(const ParameterStore& store, ParamId id) { return TargetF(store, id) / Scale(id); }

std::string PercentText(const ParameterStore& store, ParamId id) {
    return Format("%.2f %%", Fraction(store, id) * 100.0);
}

// Speed of the loop read point against the source's own speed; negative runs backwards.
float RateRatio(const ParameterStore& store) {
    // With SfRateScale at 0, an SfRate of 6000 gives 1; with 500 the divisor falls to 500 and the
    // same SfRate gives 12. No whole scale value makes the divisor 0, as 6000 is not a multiple of
    // 11, but from 546 on it is negative and flips the sign.
    const int64_t divisor = 6000 - int64_t{11} * Target(store, ParamId::SfRateScale);
    return static_cast<float>(TargetF(store, ParamId::SfRate) / static_cast<double>(divisor));
}

double SoundSeconds(const SourceFacts& source) {
    return static_cast<double>(source.frames) / static_cast<double>(source.rate);
}

double LoopLengthSeconds(const ParameterStore& store, const SourceFacts& source) {
    return Fraction(store, ParamId::LoopLength) * SoundSeconds(source);
}

// How long one pass through the loop takes.
std::string LoopTimeText(const ParameterStore& store, const SourceFacts& source) {
    // A backward pass takes as long as a forward one, so the sign is dropped. Near zero the
    // division below would give a huge or infinite time, so a fixed text stands in.
    const float speed = std::fabs(RateRatio(store));
    if (speed < 0.0001) return "Loop locked";
    return Format("Length/rate: %.3f sec", LoopLengthSeconds(store, source) / speed);
}

ReadoutTexts LoopReadout(const ParameterStore& store, const SourceFacts& source) {
    const double startSec = Fraction(store, ParamId::LoopStart) * SoundSeconds(source);
    return {Format("Start: %.3f s; Len: %.3f s", startSec, LoopLengthSeconds(store, source)),
            LoopTimeText(store, source), std::nullopt};
}

ReadoutTexts RateReadout(const ParameterStore& store, const SourceFacts& source) {
    ReadoutTexts texts{Format("1:%.4f", static_cast<double>(RateRatio(store))), std::nullopt, std::nullopt};
    // A test tone gets no loop time; the figure stays absent and the pane keeps what it showed
    // before.
    if (!source.testTone) texts.figure = LoopTimeText(store, source);
    return texts;
}

std::string GrainRateText(float gps) {
    // Below one grain per second the period is shown instead: 0.5 reads "1 per 2.000 sec" and,
    // being within the tempo range, gains "(30.00 bpm)".
    std::string text = gps < 1.0f ? Format("1 per %.3f sec", 1.0 / gps)
                                  : Format("%.3f per sec", static_cast<double>(gps));
    // Slow grain streams also read as a tempo.
    if (gps > 0.332 && gps <= 5.0) text += Format(" (%.2f bpm)", gps * 60.0);
    return text;
}

ReadoutTexts DensityReadout(const ParameterStore& store, ParamId id) {
    const float freq = TargetF(store, ParamId::GrainFreq);
    // The rate climbs ever more steeply towards 16670, where the divisor reaches 0: a target of
    // 8335 gives 35 grains per second.
    const float gps = static_cast<float>(35.0 * freq / (16670.0 - freq));  // grains per second
    const int64_t length = Target(store, ParamId::GrainLength);
    // The square gives short grains finer steps: 512 is 0.25 s and 1024 is 1 s. The 64-bit length
    // keeps the product from overflowing.
    const float glen = static_cast<float>(static_cast<double>(length * length) / 1048576.0);  // seconds
    const std::string value = id == ParamId::GrainLength ? Format("%.4f secs", static_cast<double>(glen))
                                                         : GrainRateText(gps);
    // Length times rate is the average number of grains sounding at once: 0.25 s at 35 per second
    // gives 8.750. Both parameters show it, since either one changes it.
    return {value, Format("Density: %.3f", static_cast<double>(glen) * gps), std::nullopt};
}

ReadoutTexts PitchReadout(const ParameterStore& store) {
    const float v = TargetF(store, ParamId::GrainPitch);
    // A target of 0 keeps this value and reads as no shift; the formula below would divide by zero
    // for it.
    float octaves = 0.0f;
    if (v != 0.0f) {
        // 6144 is the source's own pitch, 16384 five octaves up.
        const float a = std::fabs(v);
        // The size of the target sets the pitch and its sign only the direction. At 6144, x is
        // 6144 / (8192 - 2048) = 1, so both branches below meet at 0 octaves. At 3072, x is 3072 /
        // 7168, about 0.429, which gives 1 - 2.333 = -1.333 octaves, or -16 semitones.
        const float x = static_cast<float>(a / (8192.0 - a / 3.0));
        octaves = static_cast<float>(a >= 6144.0f ? x - 1.0 : 1.0 - 1.0 / x);
    }
    const char* suffix = v < 0.0f ? ", reverse" : "";
    // More than four octaves down, the text changes to a rate: -5 octaves reads "0.200 rate".
    const std::string value = octaves >= -4.0f ? Format("%+.3f semitones%s", 12.0 * octaves, suffix)
                                               : Format("%.3f rate%s", 1.0 / -octaves, suffix);
    return {value, std::nullopt, std::nullopt};
}

ReadoutTexts GlissandoReadout(const ParameterStore& store) {
    return {Format("%+.3f semitones", Fraction(store, ParamId::Gliss) * 12.0), std::nullopt, std::nullopt};
}

// The output level, lowered when attack and decay together overlap within the grain.
ReadoutTexts EnvelopeReadout(const ParameterStore& store, ParamId id) {
    float amp = static_cast<float>(Fraction(store, ParamId::OutputAmp) * 100.0);
    // Attack 0.8 and decay 0.6 give e = 0.6 and a factor of 0.75 * 0.6 + 0.25 = 0.7. At e = 1 the
    // factor is exactly 1, so the figure does not jump where the overlap begins; with both at full
    // it is 0.25.
    const double e = 2.0 - (Fraction(store, ParamId::Decay) + Fraction(store, ParamId::Attack));
    if (e < 1.0) amp = static_cast<float>(amp * (0.75 * e + 0.25));
    return {PercentText(store, id), Format("A/D adj. amp: %.3f %%", static_cast<double>(amp)), std::nullopt};
}

}  // namespace

SourceFacts FactsOf(const SourceSound& source, const EngineTables& tables) {
    return {source.frames, source.format.samplesPerSecond, IsTestTone(source, tables)};
}

std::string ChangeTimeText(int32_t changeTime) {
    // The change time counts 1/64 s, so 32 reads "0.50 s".
    return Format("  %s  parm chng time: %.2f s", kChangeTimeMarker,
                  static_cast<float>(changeTime) / 64.0);
}

ReadoutTexts ComputeReadout(const ParameterStore& store, const SourceFacts& source, ParamId id) {
    switch (id) {
        case ParamId::LoopStart:
        case ParamId::LoopLength: return LoopReadout(store, source);
        case ParamId::SfRate:
        case ParamId::SfRateScale: return RateReadout(store, source);
        case ParamId::GrainFreq:
        case ParamId::GrainLength: return DensityReadout(store, id);
        case ParamId::GrainPitch: return PitchReadout(store);
        case ParamId::Gliss: return GlissandoReadout(store);
        case ParamId::Attack:
        case ParamId::Decay:
        case ParamId::OutputAmp: return EnvelopeReadout(store, id);
        case ParamId::ChangeTime: return {"", std::nullopt, ChangeTimeText(ChangeTime(store))};
        default: return {PercentText(store, id), std::nullopt, std::nullopt};
    }
}

void ShowReadoutTexts(const PlatformSeam& seam, const ReadoutTexts& texts) {
    // An absent text is skipped and not blanked, so that control keeps its earlier words; the
    // value pane is written every time.
    if (texts.changeTime) SetControlText(seam, kChangeTimeControl, *texts.changeTime);
    if (texts.figure) SetStatusText(seam, kFigurePane, *texts.figure);
    SetStatusText(seam, kValuePane, texts.value);
}

void ShowReadout(const Instrument& instrument, ParamId id) {
    const GrainEngine& engine = instrument.engine;
    // The source facts are gathered anew on each call, so the texts follow a change of source.
    ShowReadoutTexts(instrument.platform, ComputeReadout(instrument.params, FactsOf(engine.source, engine.tables), id));
}

}  // namespace morsello

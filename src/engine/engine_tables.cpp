// Fills the engine tables from their formulas; the constants are pi-based values in single precision.
#include "engine/engine_tables.h"

#include <algorithm>

#include <cmath>

#include "engine/fixed_point.h"

namespace morsello {

namespace {
constexpr double kPiSingle = 3.1415927410125732;             // pi rounded to float
constexpr double kPiOver16384Single = 0.0001917476038215682; // pi / 16384 rounded to float
constexpr double kMinus50PiSingle = -157.0796356201172;      // -50 pi rounded to float: 25 periods
}  // namespace

void BuildEngineTables(EngineTables& tables) {
    for (int i = 0; i < kTestToneFrames; ++i)
        tables.testTone[i] = static_cast<int16_t>(
            T(32767.0 * std::sin(kMinus50PiSingle * (1.0 - static_cast<double>(i) / 8192.0))));
    for (int i = kTestToneFrames; i < kTestToneFrames + kTestToneGuard; ++i) tables.testTone[i] = 0;

    for (int i = 0; i < kEnvelopeSize; ++i) {
        const double a = kPiSingle * (static_cast<double>(i) / 8192.0 - 1.0);
        tables.envelope[i] = static_cast<int16_t>(T(16384.0 * std::cos(a) + 16384.0));
    }
    std::fill(tables.envelope.begin() + kEnvelopeSize, tables.envelope.end(), tables.envelope[kEnvelopeSize - 1]);

    for (int i = 0; i < kPanSize; ++i)
        tables.pan[i] = static_cast<int16_t>(T(32767.0 * std::sin(i * kPiOver16384Single)));
    tables.panCentre = tables.pan[4096];
}

}  // namespace morsello

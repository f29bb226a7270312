// Rows of the response source and parameter tables, and the key-to-pitch table.
#include "midi/response_tables.h"

#include <algorithm>

#include "midi/midi_state.h"

namespace morsello {

// Supplies the fixed data that turns dialog choices into expression responses and keys into
// pitches. The first two tables are addressed by row number, and an expression entry stores that
// number: SourceSelected puts the source row in bits 28 to 31, above the row's own source bits, so
// row 2 gives 0x2C000000. Moving or inserting a row would change what existing entries select. The
// pitch table is indexed by key and read through NotePitch.
const std::array<ResponseSource, kResponseSourceRows> ResponseSources = {{
    {"None", 0},                                         // 0
    {"Velocity", kVelocitySource},                       // 1
    {"Veloc/Aftouch", kVelocitySource | kPressureSource},  // 2
    {"Aftertouch", kPressureSource},                     // 3
    {"Pitchbend", kBendSource},                          // 4
    {"Note/Pbend", kNoteValueSource | kBendSource},      // 5
    {"Note value", kNoteValueSource},                    // 6
}};

// The row number goes into bits 16 to 19 of an entry, so row 12 is kept as 0xC0000 and no row past
// 15 would fit. Row 0 has to stay the one without a parameter, since CompactExpressions drops
// entries whose parameter bits are zero.
const std::array<ResponseParam, kResponseParamRows> ResponseParams = {{
    {"None", std::nullopt},                   // 0
    {"Sf rate", ParamId::SfRate},             // 1
    {"AM --> Sf rate", ParamId::SfRateAm},    // 2
    {"Grain freq", ParamId::GrainFreq},       // 3
    {"Grain length", ParamId::GrainLength},   // 4
    {"Rand --> Pitch", ParamId::GrainPitchRnd},  // 5
    {"AM --> Pitch", ParamId::GrainPitchAm},  // 6
    {"Glissando", ParamId::Gliss},            // 7
    {"Rand --> Gliss", ParamId::GlissRnd},    // 8
    {"AM --> Gliss", ParamId::GlissAm},       // 9
    {"Attack", ParamId::Attack},              // 10
    {"Decay", ParamId::Decay},                // 11
    {"Output amp", ParamId::OutputAmp},       // 12
}};

// Twelve keys a row; each value is within a few units of the pitch that plays 2^((key - 60)/12).
const std::array<int16_t, kMidiKeys> MIDInotePitch = {
    1293,  1311,  1328,  1347,  1365,  1385,  1404,  1425,  1446,  1467,  1489,  1512,   // 0-11
    1536,  1560,  1586,  1611,  1638,  1666,  1695,  1725,  1755,  1787,  1820,  1855,   // 12-23
    1890,  1928,  1966,  2006,  2048,  2092,  2137,  2185,  2234,  2286,  2341,  2398,   // 24-35
    2458,  2521,  2587,  2657,  2729,  2809,  2891,  2979,  3072,  3171,  3277,  3390,   // 36-47
    3511,  3641,  3781,  3932,  4096,  4274,  4468,  4681,  4915,  5174,  5461,  5783,   // 48-59
    6144,  6520,  6881,  7228,  7562,  7883,  8192,  8490,  8777,  9054,  9322,  9581,   // 60-71
    9830,  10072, 10306, 10533, 10752, 10965, 11171, 11371, 11565, 11754, 11937, 12115,  // 72-83
    12288, 12456, 12620, 12780, 12935, 13086, 13233, 13377, 13517, 13653, 13787, 13912,  // 84-95
    14043, 14167, 14288, 14407, 14522, 14635, 14746, 14854, 14959, 15063, 15164, 15263,  // 96-107
    15360, 15455, 15548, 15639, 15729, 15816, 15902, 15986, 16069, 16150, 16229, 16307,  // 108-119
    16384, 16384, 16384, 16384, 16384, 16384, 16384, 16384,                              // 120-127
};

// The clamp keeps the index inside the table for any key: kNoNote (-1) reads as key 0 and gives
// 1293, and 130 gives 16384, as every key from 120 up does. Pitch steps are uneven, 3686 from key
// 60 to 72 but 2458 from 72 to 84, so transpose the key, not the result.
int32_t NotePitch(int32_t key) { return MIDInotePitch[std::clamp(key, 0, kMidiKeys - 1)]; }

}  // namespace morsello

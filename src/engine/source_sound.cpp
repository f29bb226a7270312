// Switching the source to the built-in test tone.
#include "engine/source_sound.h"

namespace morsello {

void UseTestTone(SourceSound& source, const EngineTables& tables, bool fullReset) {
    source.format = kTestToneFormat;
    // Clearing alone keeps the capacity; shrink_to_fit asks for the loaded sound's memory back.
    source.loadedSamples.clear();
    source.loadedSamples.shrink_to_fit();
    source.samples = tables.testTone.data();
    source.channels = 1;
    source.frames = kTestToneFrames;
    // One channel adds 1 / 2 = 0 in integer division, leaving exactly 32768.
    source.unitsPerFrameF = 32768.0f;
    if (fullReset) {
        source.unitsPerFrame = 32768;
        source.amptable.assign(kFullResetAmptableSize, static_cast<int16_t>(kFlatLoudness));
    }
}

bool IsTestTone(const SourceSound& source, const EngineTables& tables) {
    // Compares addresses, not sample values, so tables must be the object UseTestTone was given.
    return source.samples == tables.testTone.data();
}

}  // namespace morsello

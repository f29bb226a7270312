// Loading a 16-bit PCM WAV file as the source sound, with its guard frames and loudness table.
#pragma once

#include <string>

#include "app/platform_seam.h"
#include "engine/grain_engine.h"
#include "engine/wave_format.h"

namespace morsello {

// Reads the whole file and makes it the source. outputFormat is the current output format record,
// whose rate sets the engine's rateRatio. On failure a "Soundfile error" box has been shown
// through the seam and the test tone is the source again (full reset). Returns 1 or 0.
int LoadSoundfile(GrainEngine& engine, WaveFormat& outputFormat, const PlatformSeam& seam,
                  const std::string& path);

// Rebuilds the source's amptable from its first channel. Returns 1, or 0 with the message
// "Memory allocation error for amptable" in message.
int BuildAmptable(SourceSound& source, std::string& message);

}  // namespace morsello

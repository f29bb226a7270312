// Start-up of the sound output: the device list and the ring's memory.
#pragma once

#include <cstdint>

#include "app/instrument.h"

namespace morsello {

// Lists the devices, reports each one that could not be read in a "Wave out device error" box,
// and brings the configured device into range: -1 when there is no device, 0 when it is below -1
// or past the last. With neither a default device nor any other the error is fatal.
void InitOutput(Instrument& instrument);

// Frees buffers 1..previous and allocates bufferCount zero-filled buffers of BytesPerBuffer
// bytes. A failure is fatal.
void AllocateOutputBuffers(Instrument& instrument, int32_t previous);

}  // namespace morsello

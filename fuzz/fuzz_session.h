// What the fuzz targets share: the input as a file, a fresh instrument, a few rendered buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/instrument.h"

namespace morsello::fuzz {

// The readers take a path: the input's bytes go into one temporary file, rewritten for every
// input and removed when the process ends normally.
const std::string& InputFile(const uint8_t* data, std::size_t size);

// A fresh instrument as the program starts it, with small buffers so that an input is quick.
std::unique_ptr<Instrument> NewInstrument();

// A start as the Play control makes it (full reset, glides settled), then `buffers` buffers.
void PlayBuffers(Instrument& instrument, int buffers);

// How many inputs a reader accepted in this process: a replay of seeds that accepts none has
// tested nothing.
void CountAccepted();
int64_t AcceptedInputs();

}  // namespace morsello::fuzz

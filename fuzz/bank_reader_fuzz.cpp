// Fuzz target: the bytes read as a bank file, then every stored slot recalled and played for a
// few buffers, as clicking the slots one after another while playing would, each from a start.
#include <cstddef>
#include <cstdint>

#include "fuzz_session.h"
#include "patches/bank_controls.h"
#include "patches/bank_file.h"
#include "patches/patch_slots.h"

namespace {

using namespace morsello;

constexpr int kBuffers = 4;
constexpr int kBank = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::InputFile(data, size);
    const auto instrument = fuzz::NewInstrument();
    if (!ReadPatchBank(instrument->platform, path, instrument->banks.banks[kBank])) return 0;
    fuzz::CountAccepted();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (RecallPatch(*instrument, kBank, slot) == kTextEmptySlot) continue;
        // Odd slots play in stereo, even ones in mono.
        instrument->output.stereo = slot % 2 == 1;
        fuzz::PlayBuffers(*instrument, kBuffers);
    }
    return 0;
}

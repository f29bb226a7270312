// Naming and emptying patch slots.
#include "patches/patch_record.h"

namespace morsello {

void SetPatchName(PatchRecord& patch, std::string_view text) {
    patch.name.assign(text.begin(), text.end());
    patch.name.push_back('\0');
}

void EmptySlot(PatchRecord& patch) {
    patch.flags = 0;
    patch.name.clear();
    patch.name.shrink_to_fit();
}

}  // namespace morsello

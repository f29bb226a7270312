// What the grain mix reads of the source, fixed for a whole buffer.
#pragma once

#include <cstdint>

namespace morsello {

struct SourceView {
    const int16_t* base;      // first sample read: the right channel's when only it is selected
    int64_t span;             // frames x channels samples
    int32_t channels;
    int32_t h;                // phase units per frame, as the renderer divides
    const int16_t* envelope;
    bool vectorFriendly;      // the vector mix may read this source (see VectorsCanRead)
};

}  // namespace morsello

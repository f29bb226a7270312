// Integer helpers for the engine's fixed-point arithmetic: truncation, wrapping sums, logical shifts.
#pragma once

#include <cstdint>

namespace morsello {

// Float to 32-bit integer, truncating toward zero. Values outside the int32 range and NaN give
// INT32_MIN, as the x86 conversion instruction does, so every input has a defined result.
inline int32_t T(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Two's complement sums and differences that wrap at 32 bits on purpose.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Left shift of the 32-bit pattern; negative values shift as their two's complement bits.
inline int32_t ShiftLeft(int32_t x, int k) {
    return static_cast<int32_t>(static_cast<uint32_t>(x) << k);
}

// Logical right shift of the 32-bit pattern (x >>> k).
inline uint32_t LogicalShiftRight(int32_t x, int k) {
    return static_cast<uint32_t>(x) >> k;
}

// Keeps the low 32 bits of a 64-bit result, as a store into an int32 field does.
inline int32_t Low32(int64_t x) {
    return static_cast<int32_t>(static_cast<uint64_t>(x));
}

// 28-bit source phase mask: positions wrap modulo 2^28.
constexpr int32_t kPhaseMask = 0x0FFFFFFF;
constexpr int32_t kPhaseOne = 0x10000000;  // 2^28, one full turn of a 28-bit phase

}  // namespace morsello

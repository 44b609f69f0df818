#ifndef KESTREVANE_RPC_FLOAT_DIGITS_H
#define KESTREVANE_RPC_FLOAT_DIGITS_H

namespace kestrevane {

// Writes `value`, widened to double, as "%.17g" would, byte for byte, without the standard
// library's printf: every finite float is an integer times a power of two, so its decimal
// expansion is exact in a few words of integer arithmetic. Rounds half to even on exact ties,
// as a correctly rounding printf does. Infinities and NaNs are left to the caller: nothing is
// written and the answer is false. `text` needs room for 24 characters with the NUL.
bool write_float_g17(float value, char* text);

}  // namespace kestrevane

#endif

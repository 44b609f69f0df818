/*
 * Holds write_float_g17 to the exact text that the C library prints with "%.17g". Each comparing
 * test passes mismatches() a generator, which calls a check function with one float after another;
 * check formats the value both ways and counts the differences, and the test expects a count of 0.
 * The generators range from values the firmware computes to format edges, exact rounding ties and
 * a spread over the bit patterns. Infinities and NaNs are tested apart, because the writer
 * declines them.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "rpc/float_digits.h"

namespace kestrevane::testing {
namespace {

// Copying the bytes builds floats by pattern, such as 0x007FFFFF, the largest subnormal.
float from_bits(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Widening a float to double is exact, so the 17 digits describe the float itself.
std::string library_g17(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(value));
    return text;
}

std::string fast_g17(float value) {
    char text[64];
    std::memset(text, 'Z', sizeof text);
    // A refusal turns into text that no number prints as, so a finite value that is declined
    // counts as a mismatch.
    if (!write_float_g17(value, text)) return "(left to the library)";
    return text;
}

// Counts the finite values of `each` whose text differs from the library's, showing the first few.
template<class Each>
int mismatches(Each each) {
    int wrong = 0;
    each([&](float value) {
        // Generators may step over the edge: nextafter from the largest float towards infinity is
        // infinity.
        if (!std::isfinite(value)) return;
        const std::string fast = fast_g17(value);
        const std::string library = library_g17(value);
        // The count goes up for every difference, while only the first five are printed.
        if (fast != library && ++wrong <= 5) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            ADD_FAILURE() << std::hex << "0x" << bits << ": " << fast << " instead of " << library;
        }
    });
    return wrong;
}

TEST(FloatDigits, EveryAdcReadingAsTheFirmwareComputesIt) {
    constexpr float kOneOver4095 = 1.0f / 4095.0f;  // as analogin_read scales a conversion
    EXPECT_EQ(mismatches([](auto check) {
                  for (int r = 0; r <= 4095; ++r) check(static_cast<float>(r) * kOneOver4095);
              }),
              0);
}

TEST(FloatDigits, DutyCyclesOfEveryPulseWithinCommonPeriods) {
    // As pwmout_read divides its match registers: 20 ms and 1 ms at the 24 MHz PWM clock.
    EXPECT_EQ(mismatches([](auto check) {
                  for (std::uint32_t period : {480000u, 24000u, 1000u}) {
                      // The step is a thousandth of the period, 480 for 480000, giving 1001 pulses
                      // from 0 to the full period. A period below 1000 would make the step 0 and
                      // the loop endless.
                      for (std::uint32_t pulse = 0; pulse <= period; pulse += period / 1000) {
                          check(static_cast<float>(pulse) / static_cast<float>(period));
                      }
                  }
              }),
              0);
}

TEST(FloatDigits, EdgesOfTheFormatAndOfTheFloats) {
    EXPECT_EQ(mismatches([](auto check) {
                  const float edges[] = {
                      0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, 3.3f, 1e-10f, 0.3f, 1.234f / 3.3f,
                      std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                      std::numeric_limits<float>::min(), from_bits(0x007FFFFF), from_bits(0x00800001),
                      std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                      // Where the form changes: 1e-4 and 1e-5, 1e16 and 1e17, and their neighbours.
                      1e-4f, 1e-5f, 0.0001f, 0.00001f, 1e16f, 1e17f, 9.9999e16f, 123456789012345678.0f,
                      16777216.0f, 16777215.0f, 99999999.0f, 1e10f, 4294967296.0f,
                  };
                  for (float value : edges) {
                      check(value);
                      check(std::nextafter(value, 0.0f));
                      check(std::nextafter(value, std::numeric_limits<float>::infinity()));
                  }
                  // Every power of two, both signs, and the floats either side of it.
                  for (int exponent = -149; exponent <= 127; ++exponent) {
                      const float power = std::ldexp(1.0f, exponent);
                      for (float value : {power, -power}) {
                          check(value);
                          check(std::nextafter(value, 0.0f));
                          // Twice the value has the same sign and a larger magnitude, so this is
                          // the neighbour away from zero for both signs.
                          check(std::nextafter(value, 2 * value));
                      }
                  }
              }),
              0);
}

// m * 2^-k with m odd has an expansion ending in 5: when m * 5^k has exactly 18 digits, the 17th
// significant place is an exact tie, which rounds to the even digit.
TEST(FloatDigits, ExactTiesRoundToEven) {
    // For example, 2^-25 is 2.98023223876953125e-08, where 5^25 supplies the 18 digits. Cutting
    // the last 5 is a tie, and the even 2 before it stays: 2.9802322387695312e-08.
    constexpr std::uint64_t kLow = 100000000000000000u, kHigh = 1000000000000000000u;  // 18 digits
    constexpr std::uint64_t kMantissas = std::uint64_t{1} << 24;
    constexpr std::uint64_t kPerExponent = 400;
    int ties = 0;
    EXPECT_EQ(mismatches([&](auto check) {
                  std::uint64_t five_to_k = 1;
                  for (int k = 1; five_to_k * 5 < kHigh; ++k) {
                      five_to_k *= 5;
                      // The smallest m, rounded up, and the largest whose product has 18 digits.
                      // Capping m below 2^24 keeps it exact as a float; up to k = 13 this leaves
                      // an empty range.
                      const std::uint64_t low = (kLow + five_to_k - 1) / five_to_k;
                      const std::uint64_t high = std::min((kHigh - 1) / five_to_k, kMantissas - 1);
                      if (low > high) continue;
                      const std::uint64_t step = (high - low) / kPerExponent + 1;
                      for (std::uint64_t m = low; m <= high; m += step) {
                          const std::uint64_t odd = m | 1;
                          if (odd > high) break;
                          const float value = std::ldexp(static_cast<float>(odd), -k);
                          ++ties;
                          check(value);
                          check(-value);
                      }
                  }
              }),
              0);
    // Without this, a loop that produced no values would pass with 0 mismatches.
    EXPECT_GT(ties, 1000);
}

TEST(FloatDigits, ASpreadOfBitPatternsOverEveryExponent) {
    constexpr std::uint32_t kStride = 4099;  // prime: every exponent, sign and low-bit pattern
    EXPECT_EQ(mismatches([](auto check) {
                  // The counter needs 64 bits: a 32-bit one would wrap and never pass the limit.
                  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += kStride) {
                      check(from_bits(static_cast<std::uint32_t>(bits)));
                  }
              }),
              0);
}

// On false the buffer must be as it was, so that the caller can still let the library write it.
TEST(FloatDigits, InfinitiesAndNaNsAreLeftToTheLibrary) {
    char text[64] = "untouched";
    for (float value : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(), from_bits(0xFFC00001)}) {
        EXPECT_FALSE(write_float_g17(value, text));
        EXPECT_STREQ(text, "untouched");
    }
}

}  // namespace
}  // namespace kestrevane::testing

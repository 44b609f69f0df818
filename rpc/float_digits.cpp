#include "rpc/float_digits.h"

#include <cstdint>
#include <cstring>

namespace kestrevane {
namespace {

constexpr int kSignificant = 17;  // the precision of "%.17g"
// The expansion in base 10 000, least significant limb first: a limb times kFiveToTheEighth,
// or times kTwoToTheEighteenth, plus the carry stays below 2^32.
constexpr std::uint32_t kLimbBase = 10000;
constexpr int kLimbDigits = 4;
constexpr std::uint32_t kFiveToTheEighth = 390625;
constexpr int kFivesPerStep = 8;
constexpr std::uint32_t kTwoToTheEighteenth = 262144;
constexpr int kTwosPerStep = 18;
// The longest expansion: the smallest exponent's 24-bit mantissa times 5^149, 112 digits.
constexpr int kLimbs = 28;

// "00" to "99": a limb's four digits in two look-ups instead of four divisions.
struct DigitPairs {
    char text[200];
};
constexpr DigitPairs digit_pairs() {
    DigitPairs pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs.text[2 * i] = static_cast<char>('0' + i / 10);
        pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
constexpr DigitPairs kDigitPairs = digit_pairs();

// A float's magnitude as `mantissa` (odd, below 2^24) times 2^`exponent`.
struct Binary {
    std::uint32_t mantissa;
    int exponent;
};

// The exact integer mantissa * 2^exponent (exponent >= 0) or mantissa * 5^-exponent (the
// value's digits, the point -exponent places from the right), in limbs.
class Expansion {
public:
    explicit Expansion(const Binary& value) {
        for (std::uint32_t rest = value.mantissa; rest != 0; rest /= kLimbBase) {
            limbs_[count_++] = rest % kLimbBase;
        }
        int twos = value.exponent > 0 ? value.exponent : 0;
        int fives = value.exponent < 0 ? -value.exponent : 0;
        for (; twos >= kTwosPerStep; twos -= kTwosPerStep) multiply(kTwoToTheEighteenth);
        multiply(std::uint32_t{1} << twos);
        for (; fives >= kFivesPerStep; fives -= kFivesPerStep) multiply(kFiveToTheEighth);
        std::uint32_t rest = 1;
        for (; fives > 0; --fives) rest *= 5;
        multiply(rest);
    }

    // The decimal digits, most significant first and without leading zeros; their count.
    int digits(char* out) const {
        char* at = out;
        std::uint32_t top = limbs_[count_ - 1];
        char reversed[kLimbDigits];
        int n = 0;
        do {
            reversed[n++] = static_cast<char>('0' + top % 10);
            top /= 10;
        } while (top != 0);
        while (n > 0) *at++ = reversed[--n];
        for (int i = count_ - 2; i >= 0; --i) {
            const std::uint32_t limb = limbs_[i];
            std::memcpy(at, kDigitPairs.text + 2 * (limb / 100), 2);
            std::memcpy(at + 2, kDigitPairs.text + 2 * (limb % 100), 2);
            at += kLimbDigits;
        }
        return static_cast<int>(at - out);
    }

private:
    void multiply(std::uint32_t factor) {
        if (factor == 1) return;
        std::uint32_t carry = 0;
        for (int i = 0; i < count_; ++i) {
            const std::uint32_t product = limbs_[i] * factor + carry;
            limbs_[i] = product % kLimbBase;
            carry = product / kLimbBase;
        }
        for (; carry != 0; carry /= kLimbBase) {
            limbs_[count_++] = carry % kLimbBase;
        }
    }

    std::uint32_t limbs_[kLimbs];  // only the first count_ hold anything
    int count_ = 0;
};

// Cuts `digits` to kSignificant, rounding to nearest and half to even; returns the new count
// and raises `exponent` (of the leading digit) when rounding carried into a new leading digit.
int rounded(char* digits, int count, int& exponent) {
    if (count <= kSignificant) return count;
    const char first_dropped = digits[kSignificant];
    bool more = false;
    for (int i = kSignificant + 1; i < count && !more; ++i) more = digits[i] != '0';
    const bool odd = ((digits[kSignificant - 1] - '0') & 1) != 0;
    const bool up = first_dropped > '5' || (first_dropped == '5' && (more || odd));
    if (up) {
        int i = kSignificant - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';  // all nines: 10...0, one place higher
            ++exponent;
        }
    }
    return kSignificant;
}

char* write_exponent(char* at, int exponent) {
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) *at++ = static_cast<char>('0' + magnitude / 100);
    *at++ = static_cast<char>('0' + magnitude / 10 % 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
    return at;
}

// "%.17g" of digits[0..count) (no trailing zeros) times 10^(exponent - count + 1).
char* write_g(char* at, const char* digits, int count, int exponent) {
    if (exponent < -4 || exponent >= kSignificant) {
        *at++ = digits[0];
        if (count > 1) {
            *at++ = '.';
            std::memcpy(at, digits + 1, static_cast<std::size_t>(count - 1));
            at += count - 1;
        }
        return write_exponent(at, exponent);
    }
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        for (int i = exponent + 1; i < 0; ++i) *at++ = '0';
        std::memcpy(at, digits, static_cast<std::size_t>(count));
        return at + count;
    }
    for (int i = 0; i <= exponent; ++i) *at++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *at++ = '.';
        std::memcpy(at, digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
        at += count - exponent - 1;
    }
    return at;
}

}  // namespace

bool write_float_g17(float value, char* text) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (biased == 0xFF) return false;
    char* at = text;
    if ((bits >> 31) != 0) *at++ = '-';
    if (biased == 0 && fraction == 0) {
        *at++ = '0';
        *at = '\0';
        return true;
    }
    Binary binary = biased == 0 ? Binary{fraction, -149} : Binary{fraction | 0x800000, static_cast<int>(biased) - 150};
    while ((binary.mantissa & 1) == 0) {
        binary.mantissa >>= 1;
        ++binary.exponent;
    }
    char digits[kLimbs * kLimbDigits];
    int count = Expansion(binary).digits(digits);
    const int fraction_digits = binary.exponent < 0 ? -binary.exponent : 0;
    int exponent = count - 1 - fraction_digits;
    count = rounded(digits, count, exponent);
    while (count > 1 && digits[count - 1] == '0') --count;
    *write_g(at, digits, count, exponent) = '\0';
    return true;
}

}  // namespace kestrevane

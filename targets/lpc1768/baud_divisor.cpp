/*
 * Searches for the UART divider setting that comes nearest the wanted baud. Each fractional ratio
 * gets its nearest divisor in integer arithmetic, which is turned back into a rate and compared.
 * No state is kept between calls, and a baud of 0 would divide by zero.
 */
#include "targets/lpc1768/baud_divisor.h"

#include "chip/lpc1768.h"

namespace lpc1768 {

namespace {

constexpr uint32_t kDivisorMax = 0xFFFF;
constexpr double kTolerance = 0.001;

uint32_t nearest_divisor(uint32_t pclk, uint32_t baud, uint32_t mulval, uint32_t divaddval) {
    const uint64_t numerator = static_cast<uint64_t>(pclk) * mulval;
    const uint64_t denominator = 16ull * baud * (mulval + divaddval);
    // Adding half the denominator rounds to nearest: 24 MHz and 115200 baud give 13.02, so 13.
    const uint64_t divisor = (numerator + denominator / 2) / denominator;
    // A divisor of 0 would make baud_rate_of divide by zero.
    if (divisor < 1) {
        return 1;
    }
    return divisor > kDivisorMax ? kDivisorMax : static_cast<uint32_t>(divisor);
}

double relative_error(double rate, uint32_t baud) {
    const double difference = rate > baud ? rate - baud : baud - rate;
    return difference / baud;
}

}  // namespace

double baud_rate_of(uint32_t pclk, const BaudDivisor& setting) {
    return static_cast<double>(pclk) * setting.mulval /
           (16.0 * setting.divisor * (setting.mulval + setting.divaddval));
}

BaudDivisor baud_divisor_for(uint32_t pclk, uint32_t baud) {
    // The plain divider comes first, so there is a setting to return even if no fractional one
    // beats it.
    BaudDivisor closest = {nearest_divisor(pclk, baud, FDR_MULVAL_MIN, 0), FDR_MULVAL_MIN, 0};
    double closest_error = relative_error(baud_rate_of(pclk, closest), baud);
    for (uint32_t mulval = FDR_MULVAL_MIN; mulval <= FDR_MULVAL_MAX; ++mulval) {
        for (uint32_t divaddval = 0; divaddval < mulval; ++divaddval) {
            const BaudDivisor candidate = {nearest_divisor(pclk, baud, mulval, divaddval), mulval, divaddval};
            if (divaddval > 0 && candidate.divisor < FDR_FRACTIONAL_DIVISOR_MIN) {
                continue;  // the chip's divider is undefined there
            }
            const double error = relative_error(baud_rate_of(pclk, candidate), baud);
            if (error <= kTolerance) {
                return candidate;
            }
            // Strictly less, so on a tie the earlier setting stays.
            if (error < closest_error) {
                closest = candidate;
                closest_error = error;
            }
        }
    }
    return closest;
}

}  // namespace lpc1768

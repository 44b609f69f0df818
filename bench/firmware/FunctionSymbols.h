#ifndef KESTREVANE_BENCH_FIRMWARE_FUNCTION_SYMBOLS_H
#define KESTREVANE_BENCH_FIRMWARE_FUNCTION_SYMBOLS_H

// The functions of a firmware ELF by address, from its symbol table: what a profile needs to
// put each executed block under the function it belongs to.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct FunctionSymbol {
    uint32_t start;  // without the Thumb bit
    uint32_t size;
    std::string name;
};

class FunctionSymbols {
public:
    // `error` says why the file's symbols cannot be read (not an ELF, no symbol table, ...).
    FunctionSymbols(const std::vector<uint8_t>& elf, std::string& error);

    // The function holding `address`, or nullptr.
    const FunctionSymbol* at(uint32_t address) const;

private:
    std::vector<FunctionSymbol> functions_;  // by start
};

}  // namespace bench

#endif

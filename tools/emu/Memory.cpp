/*
 * Backs the emulated flash and RAM and decides how the CPU reaches each RAM page. map comes first:
 * it sizes the bank vectors, fetches Unicorn's page size and maps the flash. set_stack and forbid
 * then only change what through_callbacks judges by, and remap rebuilds the layout from that.
 * Direct pieces, the two callbacks and the host's read and write all work on the same bank
 * vectors, so changing a page's kind copies no data.
 */
#include "tools/emu/Memory.h"

#include <algorithm>
#include <cstring>

#include "chip/lpc1768.h"

namespace emu {

using namespace lpc1768;

namespace {

struct Span {
    uint32_t base;
    uint32_t size;
};

// The two AHB SRAM banks lie back to back: one window serves both. Every region Unicorn maps
// lengthens its search for the region of each I/O access, so fewer regions run faster.
static_assert(AHB_SRAM1_BASE == AHB_SRAM0_BASE + AHB_SRAM_BANK_SIZE, "the AHB SRAM banks are contiguous");
constexpr Span kRamBanks[] = {{LOCAL_SRAM_BASE, LOCAL_SRAM_SIZE}, {AHB_SRAM0_BASE, 2 * AHB_SRAM_BANK_SIZE}};

// Both sizes are compared before the subtractions, so neither can wrap. With base 0x1000 and
// length 0x100, 0x10 bytes from 0x10F0 pass (0xF0 <= 0xF0) and 0x11 bytes do not (0xF0 > 0xEF).
bool within(uint32_t address, std::size_t size, uint32_t base, std::size_t length) {
    return address >= base && size <= length && address - base <= length - size;
}

}  // namespace

bool Memory::map(uc_engine* uc) {
    uc_ = uc;
    // Unicorn is given pointers into these vectors, so they must not be resized while they are
    // mapped.
    for (std::size_t i = 0; i < banks_.size(); ++i) {
        banks_[i] = {kRamBanks[i].base, std::vector<uint8_t>(kRamBanks[i].size)};
    }
    if (uc_ctl_get_page_size(uc, &page_size_) != UC_ERR_OK || page_size_ == 0) return false;
    // The flash's bytes live inside Unicorn, unlike the RAM's, which is why read and write take a
    // separate path for it.
    if (uc_mem_map(uc, FLASH_BASE, FLASH_SIZE, UC_PROT_READ | UC_PROT_EXEC) != UC_ERR_OK) return false;
    return remap();
}

bool Memory::set_stack(uint32_t begin, uint32_t end) {
    stack_begin_ = begin;
    stack_end_ = end;
    return remap();
}

// One shared byte is enough to send the whole page through the callbacks. The page's end is kept
// in 64 bits so that it cannot wrap at the top of the address space.
bool Memory::through_callbacks(uint32_t page) const {
    const uint64_t page_end = uint64_t{page} + page_size_;
    auto overlaps = [&](uint32_t begin, uint32_t end) { return begin < page_end && end > page; };
    if (overlaps(stack_begin_, stack_end_)) return true;
    for (const auto& [begin, end] : forbidden_) {
        if (overlaps(begin, end)) return true;
    }
    return false;
}

// Maps each bank as runs of pages of one kind; a mapping that is already as wanted stays.
// Unicorn flushes what its TLB held of an unmapped piece, so this may run while the CPU does.
bool Memory::remap() {
    // Each Piece has its own allocation because Unicorn keeps its address as the callbacks'
    // argument; moving the vector into pieces_ leaves those addresses valid.
    std::vector<std::unique_ptr<Piece>> wanted;
    for (Bank& bank : banks_) {
        const uint32_t end = bank.base + static_cast<uint32_t>(bank.bytes.size());
        for (uint32_t page = bank.base; page < end; page += page_size_) {
            const bool direct = !through_callbacks(page);
            // A run also ends where the bank does, since a piece's bytes must lie in one vector.
            // Three pages of a bank, two direct and then one of stack, give two pieces.
            if (!wanted.empty() && wanted.back()->bank == &bank && wanted.back()->direct == direct) {
                wanted.back()->size += page_size_;
            } else {
                wanted.push_back(std::make_unique<Piece>(Piece{this, &bank, page, page_size_, direct}));
            }
        }
    }
    auto same = [](const std::unique_ptr<Piece>& a, const std::unique_ptr<Piece>& b) {
        return a->base == b->base && a->size == b->size && a->direct == b->direct;
    };
    // The layouts are compared as a whole: a single difference unmaps and maps all pieces again.
    // New forbidden ranges on the same pages need no remapping, since the callbacks look at
    // forbidden_ on each access.
    if (std::equal(wanted.begin(), wanted.end(), pieces_.begin(), pieces_.end(), same)) return true;
    // The old pieces are unmapped before pieces_ is replaced, because their callbacks still point
    // at the Piece objects that the assignment frees.
    for (const auto& piece : pieces_) {
        if (uc_mem_unmap(uc_, piece->base, piece->size) != UC_ERR_OK) return false;
    }
    pieces_ = std::move(wanted);
    for (const auto& piece : pieces_) {
        uint8_t* bytes = &piece->bank->bytes[piece->base - piece->bank->base];
        const uc_err mapped =
            piece->direct ? uc_mem_map_ptr(uc_, piece->base, piece->size, UC_PROT_READ | UC_PROT_WRITE, bytes)
                          : uc_mmio_map(uc_, piece->base, piece->size, &Memory::piece_read, piece.get(),
                                        &Memory::piece_write, piece.get());
        if (mapped != UC_ERR_OK) return false;
    }
    return true;
}

bool Memory::in_flash(uint32_t address, std::size_t size) {
    return within(address, size, FLASH_BASE, FLASH_SIZE);
}

bool Memory::holds(uint32_t address, std::size_t size) {
    if (in_flash(address, size)) return true;
    for (const Span& bank : kRamBanks) {
        if (within(address, size, bank.base, bank.size)) return true;
    }
    return false;
}

Memory::Bank* Memory::bank_holding(uint32_t address, std::size_t size) {
    for (Bank& bank : banks_) {
        if (within(address, size, bank.base, bank.bytes.size())) return &bank;
    }
    return nullptr;
}

// RAM is copied straight from the bank, past the forbidden ranges: such a read gets the real bytes
// and does not call on_forbidden_. A range that is not wholly in the flash or in one bank is
// refused before anything is copied.
bool Memory::read(uint32_t address, uint8_t* bytes, std::size_t size) const {
    if (in_flash(address, size)) return uc_mem_read(uc_, address, bytes, size) == UC_ERR_OK;
    const Bank* bank = const_cast<Memory*>(this)->bank_holding(address, size);
    if (bank == nullptr) return false;
    std::memcpy(bytes, &bank->bytes[address - bank->base], size);
    return true;
}

bool Memory::write(uint32_t address, const uint8_t* bytes, std::size_t size) {
    if (in_flash(address, size)) return uc_mem_write(uc_, address, bytes, size) == UC_ERR_OK;
    Bank* bank = bank_holding(address, size);
    if (bank == nullptr) return false;
    std::memcpy(&bank->bytes[address - bank->base], bytes, size);
    return true;
}

// The new ranges replace the former ones; an empty list lifts them all.
bool Memory::forbid(std::vector<std::pair<uint32_t, uint32_t>> ranges, std::function<void(uint32_t address)> on_access) {
    forbidden_ = std::move(ranges);
    on_forbidden_ = std::move(on_access);
    return remap();
}

// Stops at the first range that matches, so an address in two overlapping ranges is reported once.
bool Memory::forbidden(uint32_t address) {
    for (const auto& [begin, end] : forbidden_) {
        if (address >= begin && address < end) {
            on_forbidden_(address);
            return true;
        }
    }
    return false;
}

// Little-endian, as the core and this host both are. Accesses of 1, 2 and 4 bytes, the sizes
// the core makes; anything else, or past the piece's end, reads 0 and writes nothing.
uint64_t Memory::piece_read(uc_engine*, uint64_t offset, unsigned size, void* piece) {
    const Piece& p = *static_cast<Piece*>(piece);
    // The offset counts from the piece's base, not the bank's: offset 0x10 in a piece at
    // 0x10007000 is address 0x10007010. The size is tested first, so an access past the piece's
    // end is not reported as forbidden.
    if (offset + size > p.size || p.memory->forbidden(p.base + static_cast<uint32_t>(offset))) return 0;
    const uint8_t* at = &p.bank->bytes[p.base - p.bank->base + offset];
    switch (size) {
    case 1: return *at;
    // memcpy, because the address may not be aligned for the wider type.
    case 2: { uint16_t v; std::memcpy(&v, at, 2); return v; }
    case 4: { uint32_t v; std::memcpy(&v, at, 4); return v; }
    default: return 0;
    }
}

void Memory::piece_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* piece) {
    const Piece& p = *static_cast<Piece*>(piece);
    // A forbidden store is reported and dropped before any byte of the bank changes.
    if (offset + size > p.size || p.memory->forbidden(p.base + static_cast<uint32_t>(offset))) return;
    uint8_t* at = &p.bank->bytes[p.base - p.bank->base + offset];
    switch (size) {
    case 1: *at = static_cast<uint8_t>(value); break;
    case 2: { const uint16_t v = static_cast<uint16_t>(value); std::memcpy(at, &v, 2); break; }
    case 4: { const uint32_t v = static_cast<uint32_t>(value); std::memcpy(at, &v, 4); break; }
    default: break;
    }
}

}  // namespace emu

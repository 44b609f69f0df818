#ifndef KESTREVANE_CHIP_CORE_H
#define KESTREVANE_CHIP_CORE_H

// Cortex-M3 core: system control space, debug status, semihosting.

#include <cstdint>

namespace lpc1768 {

constexpr uint32_t SYSTEM_CONTROL_SPACE_BASE = 0xE000E000;
constexpr uint32_t SYSTEM_CONTROL_SPACE_SIZE = 0x1000;  // up to 0xE000EFFF
constexpr uint32_t SYSTICK_BASE = 0xE000E010;
constexpr uint32_t NVIC_BASE = 0xE000E100;
constexpr uint32_t SCB_BASE = 0xE000ED00;

constexpr uint32_t SYSTICK_CTRL = 0x0;
constexpr uint32_t SYSTICK_LOAD = 0x4;
constexpr uint32_t SYSTICK_VAL = 0x8;
constexpr uint32_t SYSTICK_CALIB = 0xC;

// System control block (SCB_BASE + offset)
constexpr uint32_t SCB_CPUID = 0x00;
constexpr uint32_t SCB_ICSR = 0x04;
constexpr uint32_t SCB_VTOR = 0x08;
constexpr uint32_t SCB_AIRCR = 0x0C;
constexpr uint32_t SCB_SCR = 0x10;
constexpr uint32_t SCB_CCR = 0x14;
constexpr uint32_t SCB_SHPR1 = 0x18;
constexpr uint32_t SCB_SHPR2 = 0x1C;
constexpr uint32_t SCB_SHPR3 = 0x20;
constexpr uint32_t SCB_SHCSR = 0x24;
constexpr uint32_t SCB_CFSR = 0x28;
constexpr uint32_t SCB_HFSR = 0x2C;
constexpr uint32_t SCB_DFSR = 0x30;
constexpr uint32_t SCB_MMFAR = 0x34;
constexpr uint32_t SCB_BFAR = 0x38;
constexpr uint32_t SCB_AFSR = 0x3C;
constexpr uint32_t CPUID_CORTEX_M3_R2P0 = 0x412FC230;
constexpr uint32_t SHCSR_MEMFAULTENA = 1u << 16;
constexpr uint32_t SHCSR_BUSFAULTENA = 1u << 17;
constexpr uint32_t SHCSR_USGFAULTENA = 1u << 18;
// The fault status the core records (ARMv7-M B3.2, from memory: UNVERIFIED against its text).
// CFSR: MemManage in bits 7:0, BusFault in 15:8, UsageFault in 31:16; it and HFSR clear where
// a 1 is written.
constexpr uint32_t CFSR_IACCVIOL = 1u << 0;
constexpr uint32_t CFSR_DACCVIOL = 1u << 1;
constexpr uint32_t CFSR_MUNSTKERR = 1u << 3;
constexpr uint32_t CFSR_MSTKERR = 1u << 4;
constexpr uint32_t CFSR_MMARVALID = 1u << 7;
constexpr uint32_t CFSR_IBUSERR = 1u << 8;
constexpr uint32_t CFSR_PRECISERR = 1u << 9;
constexpr uint32_t CFSR_IMPRECISERR = 1u << 10;
constexpr uint32_t CFSR_UNSTKERR = 1u << 11;
constexpr uint32_t CFSR_STKERR = 1u << 12;
constexpr uint32_t CFSR_BFARVALID = 1u << 15;
constexpr uint32_t CFSR_UNDEFINSTR = 1u << 16;
constexpr uint32_t CFSR_INVSTATE = 1u << 17;
constexpr uint32_t CFSR_INVPC = 1u << 18;
constexpr uint32_t CFSR_NOCP = 1u << 19;
constexpr uint32_t CFSR_UNALIGNED = 1u << 24;
constexpr uint32_t CFSR_DIVBYZERO = 1u << 25;
constexpr uint32_t HFSR_VECTTBL = 1u << 1;
constexpr uint32_t HFSR_FORCED = 1u << 30;
constexpr uint32_t HFSR_DEBUGEVT = 1u << 31;
// CCR at reset: STKALIGN, exception frames aligned to 8 bytes (the r2p0 core's reset value).
constexpr uint32_t CCR_RESET = 1u << 9;
constexpr uint32_t CCR_NONBASETHRDENA = 1u << 0;
constexpr uint32_t CCR_UNALIGN_TRP = 1u << 3;
constexpr uint32_t CCR_DIV_0_TRP = 1u << 4;
// VTOR's TBLOFF: the vector table's address (bits 29:7).
constexpr uint32_t VTOR_TBLOFF_MASK = 0x3FFFFF80;
// AIRCR's PRIGROUP (bits 10:8): a priority byte's bits above PRIGROUP are its group priority,
// the part that decides preemption. The LPC1768 implements the top 5 bits of each byte.
constexpr uint32_t AIRCR_PRIGROUP_SHIFT = 8;
constexpr uint32_t AIRCR_PRIGROUP_MASK = 0x7;
constexpr uint32_t PRIORITY_IMPLEMENTED_MASK = 0xF8;
// The core's exception numbers (ARMv7-M): the vector table's word of each.
constexpr uint32_t EXCEPTION_NMI = 2;
constexpr uint32_t EXCEPTION_HARD_FAULT = 3;
constexpr uint32_t EXCEPTION_MEM_MANAGE = 4;
constexpr uint32_t EXCEPTION_BUS_FAULT = 5;
constexpr uint32_t EXCEPTION_USAGE_FAULT = 6;
constexpr uint32_t EXCEPTION_SVCALL = 11;

// Memory protection unit (MPU_BASE + offset): eight regions, each a power of two from 32 bytes
// at an address aligned to its size.
constexpr uint32_t MPU_BASE = 0xE000ED90;
constexpr uint32_t MPU_TYPE = 0x00;
constexpr uint32_t MPU_CTRL = 0x04;
constexpr uint32_t MPU_RNR = 0x08;
constexpr uint32_t MPU_RBAR = 0x0C;
constexpr uint32_t MPU_RASR = 0x10;
constexpr uint32_t MPU_REGION_COUNT = 8;
constexpr uint32_t MPU_TYPE_DREGION_SHIFT = 8;
constexpr uint32_t MPU_CTRL_ENABLE = 1u << 0;
constexpr uint32_t MPU_CTRL_PRIVDEFENA = 1u << 2;  // the default map for what no region covers
constexpr uint32_t MPU_RBAR_ADDR_MASK = 0xFFFFFFE0;
constexpr uint32_t MPU_RBAR_VALID = 1u << 4;  // REGION 3:0 picks the region, not RNR
constexpr uint32_t MPU_RBAR_REGION_MASK = 0xF;
constexpr uint32_t MPU_RASR_ENABLE = 1u << 0;
constexpr uint32_t MPU_RASR_SIZE_SHIFT = 1;  // the region holds 2^(SIZE+1) bytes
constexpr uint32_t MPU_RASR_SIZE_MASK = 0x1F;
constexpr uint32_t MPU_RASR_AP_SHIFT = 24;  // 0: no access, privileged or not
constexpr uint32_t MPU_RASR_AP_MASK = 0x7;
constexpr uint32_t MPU_RASR_XN = 1u << 28;
constexpr uint32_t MPU_RASR_SIZE_MIN = 4;  // 32 bytes
constexpr uint32_t MPU_RASR_WRITABLE = 0x173FFF3F;

// NVIC (NVIC_BASE + offset): the LPC1768's 35 interrupts need two words per bit register.
constexpr uint32_t NVIC_ISER0 = 0x000;
constexpr uint32_t NVIC_ICER0 = 0x080;
constexpr uint32_t NVIC_ISPR0 = 0x100;
constexpr uint32_t NVIC_ICPR0 = 0x180;
constexpr uint32_t NVIC_IABR0 = 0x200;
constexpr uint32_t NVIC_IPR0 = 0x300;  // one byte per interrupt
constexpr uint32_t NVIC_BIT_REGISTER_COUNT = 2;
constexpr uint32_t NVIC_IPR_REGISTER_COUNT = 9;

// Core debug
constexpr uint32_t DHCSR_ADDR = 0xE000EDF0;
constexpr uint32_t DCRSR_ADDR = 0xE000EDF4;
constexpr uint32_t DCRDR_ADDR = 0xE000EDF8;
constexpr uint32_t DEMCR_ADDR = 0xE000EDFC;

constexpr uint32_t DHCSR_C_DEBUGEN = 1u << 0;  // a debugger is attached
constexpr uint32_t DHCSR_C_HALT = 1u << 1;
constexpr uint32_t DHCSR_C_STEP = 1u << 2;
constexpr uint32_t DHCSR_C_MASKINTS = 1u << 3;
constexpr uint32_t DHCSR_C_SNAPSTALL = 1u << 5;
constexpr uint32_t DHCSR_S_REGRDY = 1u << 16;
constexpr uint32_t DHCSR_S_HALT = 1u << 17;
constexpr uint32_t DHCSR_S_SLEEP = 1u << 18;
constexpr uint32_t DHCSR_S_LOCKUP = 1u << 19;
constexpr uint32_t DHCSR_S_RETIRE_ST = 1u << 24;
constexpr uint32_t DHCSR_S_RESET_ST = 1u << 25;
// UNVERIFIED: only the field mask (31:16) is documented here.
constexpr uint32_t DHCSR_DBGKEY = 0xA05Fu << 16;

// Semihosting: BKPT 0xAB, operation in R0, argument in R1, result in R0.
constexpr uint32_t SEMIHOSTING_BKPT_IMMEDIATE = 0xAB;
constexpr uint32_t SYS_EXIT = 0x18;
constexpr uint32_t ADP_Stopped_ApplicationExit = 0x20026;
constexpr uint32_t ADP_Stopped_RunTimeErrorUnknown = 0x20023;

// Memory map
constexpr uint32_t FLASH_BASE = 0x00000000;
constexpr uint32_t FLASH_SIZE = 512 * 1024;
constexpr uint32_t LOCAL_SRAM_BASE = 0x10000000;
constexpr uint32_t LOCAL_SRAM_SIZE = 32 * 1024;
constexpr uint32_t AHB_SRAM0_BASE = 0x2007C000;
constexpr uint32_t AHB_SRAM1_BASE = 0x20080000;
constexpr uint32_t AHB_SRAM_BANK_SIZE = 16 * 1024;
constexpr uint32_t APB0_BASE = 0x40000000;
constexpr uint32_t APB1_BASE = 0x40080000;
constexpr uint32_t APB_SLOT_SIZE = 0x4000;  // each block on APB0 and APB1 has a 16 KiB slot
constexpr uint32_t AHB_BASE = 0x50000000;
constexpr uint32_t PPB_BASE = 0xE0000000;

// Boot ROM: vector words 0..7 sum to 0 modulo 2^32, word 7 is the checksum.
constexpr uint32_t VECTOR_CHECKSUM_WORD = 7;

}  // namespace lpc1768

#endif

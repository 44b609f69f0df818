/* Memory of the LPC1768 the image uses: the on-chip flash, the local SRAM and the two AHB SRAM
 * banks, which lie back to back. The stack starts at the top of the local SRAM and grows down;
 * the heap starts after the zero-initialised data and grows up towards it, then goes on in the
 * AHB SRAM (heap.c). */
MEMORY
{
    FLASH    (rx)  : ORIGIN = 0x00000000, LENGTH = 512K
    RAM      (rwx) : ORIGIN = 0x10000000, LENGTH = 32K
    AHB_SRAM (rwx) : ORIGIN = 0x2007C000, LENGTH = 32K
}

ENTRY(Reset_Handler)

__stack_top = ORIGIN(RAM) + LENGTH(RAM);
__ahb_sram_start = ORIGIN(AHB_SRAM);
__ahb_sram_end = ORIGIN(AHB_SRAM) + LENGTH(AHB_SRAM);
/* The stack has a fixed region at the top of the local SRAM; the heap stops below it. Its
 * lowest __stack_guard_size bytes are the guard, which the MPU makes no-access
 * (boot/stack_guard.cpp); the guard's size is a power of two and the region's bottom is aligned
 * to it. The deepest use measured (the probe's `stack` on kestrevane-emu) is 1760 bytes, by
 * /Serial/new: the region leaves almost three times that above the guard. A test image
 * links with a smaller __stack_size (--defsym) to see the guard stop the board. */
PROVIDE(__stack_size = 6K);
PROVIDE(__stack_guard_size = 1K);
__stack_limit = __stack_top - __stack_size;
/* An ARMv7-M MPU region is a power of two of at least 32 bytes, based at a multiple of its size. */
ASSERT(__stack_guard_size >= 32 && (__stack_guard_size & (__stack_guard_size - 1)) == 0,
       "the stack's guard must be a power of two of at least 32 bytes")
ASSERT(__stack_limit % __stack_guard_size == 0, "the stack's guard must be aligned to its size")
/* The pattern of the stack's free words (boot/stack_paint.c); a symbol, so that the emulator
 * and a debugger read it from the image. */
__stack_paint = 0xA5C35AC3;

SECTIONS
{
    /* The boot ROM reads the vector table at address 0. */
    .vectors :
    {
        KEEP(*(.vectors))
    } > FLASH

    /* The boot ROM reads the word at 0x2FC as Code Read Protection: four values lock the chip,
     * one for good. Reserve it as 0xFFFFFFFF, no protection, so no code lands there by chance. */
    .crp 0x2FC :
    {
        LONG(0xFFFFFFFF)
    } > FLASH

    .text :
    {
        *(.text .text.*)
        *(.rodata .rodata.*)
        KEEP(*(.init))
        KEEP(*(.fini))
        . = ALIGN(4);
    } > FLASH

    /* Unwind tables: no exceptions are thrown, but library objects still carry index entries. */
    .ARM.exidx :
    {
        *(.ARM.exidx .ARM.exidx.*)
    } > FLASH

    .init_array :
    {
        . = ALIGN(4);
        PROVIDE_HIDDEN(__preinit_array_start = .);
        KEEP(*(.preinit_array))
        PROVIDE_HIDDEN(__preinit_array_end = .);
        PROVIDE_HIDDEN(__init_array_start = .);
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        PROVIDE_HIDDEN(__init_array_end = .);
        PROVIDE_HIDDEN(__fini_array_start = .);
        KEEP(*(SORT(.fini_array.*)))
        KEEP(*(.fini_array))
        PROVIDE_HIDDEN(__fini_array_end = .);
        . = ALIGN(4);
    } > FLASH

    /* Initial values live in flash; the reset handler copies them to RAM. */
    .data :
    {
        . = ALIGN(4);
        __data_start = .;
        *(.data .data.*)
        . = ALIGN(4);
        __data_end = .;
    } > RAM AT > FLASH
    __data_load = LOADADDR(.data);

    .bss (NOLOAD) :
    {
        . = ALIGN(4);
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(8);
        __bss_end = .;
    } > RAM

    __heap_start = __bss_end;
    ASSERT(__heap_start <= __stack_limit, "the static data reach into the stack's region")

    /DISCARD/ :
    {
        *(.ARM.extab .ARM.extab.*)
    }
}

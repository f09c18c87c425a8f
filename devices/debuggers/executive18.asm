; The debug executive image of debugger style 6 (PIC18 parts of 32 KB): the place the debug vector
; jumps to. It saves W where the driver reads it (0x5F4) and waits for the unit.
        list    p=18f452
        org     0x7DC0
exec:   movff   0xFE8, 0x5F4     ; WREG
        nop
wait:   bra     wait
        end

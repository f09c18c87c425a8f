; The debug executive image of debugger style 3 (14-bit parts of 8K words): the place the debug
; vector jumps to. It saves W where the driver reads it (0x1EB, bank 3) and waits for the unit.
        list    p=16f877a
        org     0x1F00
exec:   movwf   0x6B            ; W into 0x1EB once RP1:RP0 select bank 3 (the unit sets them)
        nop
wait:   goto    wait
        end

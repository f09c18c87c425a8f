; The debug executive image of debugger style 7 (PIC12F629/675, PIC16F630/676: 1K words, RAM
; 0x20-0x5F mirrored in bank 1): the place the debug vector jumps to, below the calibration word in
; the last program word. It saves W where the driver reads it (0x5F, the same byte in both banks) and
; waits for the unit.
        list    p=12f675
        org     0x3E0
exec:   movwf   0x5F
        nop
wait:   goto    wait
        end

; The oscillator calibration program of the PIC12F629/675 (the driver's DBG_CALIBRATE_TARGET with
; Mode 0 downloads it and releases the part): the internal 4 MHz oscillator runs with its clock on the
; CLKOUT pin, where the unit counts it, and the program idles while the unit tries calibration values in
; OSCCAL. It starts from the middle value, so a part whose calibration word was erased calibrates too.
; The part's own calibration word (the last program word) is left alone: the driver writes the value
; found there afterwards.
        list    p=12f675
        #include <p12f675.inc>
        __config _INTRC_OSC_CLKOUT & _WDT_OFF & _PWRTE_ON & _MCLRE_ON & _BODEN_OFF & _CP_OFF & _CPD_OFF

        org     0
start:  bsf     STATUS, RP0
        movlw   0x80            ; the middle of the calibration range
        movwf   OSCCAL
        bcf     STATUS, RP0
idle:   goto    idle
        end

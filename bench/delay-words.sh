#!/usr/bin/env bash
# Program size of constant delays on the PIC18F452: one program per clock (4, 20 and 64 MHz, or the
# clocks given in Hz) toggles pins with 12 constant delays (delay_ms of 1 to 1000, delay_us of 1500
# to 20000), and one with the same 12 three times; prints the ROM bytes of each (zulc's "ROM used").
# With CORE=pic14 the programs are built for the 16F877A (PART=16F628A for another 14-bit part) at 4,
# 10 and 20 MHz unless clocks are given (two bytes a program word). With CORE=pic12 for the 12F509
# on its internal 4 MHz (PART=16F57 for another 12-bit part, on the crystal, at 4 and 20 MHz unless
# clocks are given); a 12-bit procedure must fit one page, so there each copy is a procedure of its
# own that main calls. LEVEL=n compiles at optimization level n.
#   [CORE=pic14|pic12] [PART=...] [LEVEL=n] bench/delay-words.sh [CLOCK...]
set -euo pipefail
cd "$(dirname "$0")/.."
clocks=("$@")
fuses="HS,NOWDT"
if [ "${CORE:-pic18}" = pic14 ]; then
  [ ${#clocks[@]} -eq 0 ] && clocks=(4000000 10000000 20000000)
  header="${PART:-16F877A}.h"; compiler=qoe; option=+FM
elif [ "${CORE:-pic18}" = pic12 ]; then
  part="${PART:-12F509}"
  header="$part.h"; compiler=qoa; option=+FB; fuses="XT,NOWDT"
  if [[ "$part" == 12F* ]]; then
    fuses="INTRC,NOWDT,NOMCLR"
    [ ${#clocks[@]} -eq 0 ] && clocks=(4000000)
  fi
  [ ${#clocks[@]} -eq 0 ] && clocks=(4000000 20000000)
else
  [ ${#clocks[@]} -eq 0 ] && clocks=(4000000 20000000 64000000)
  header=18F452.h; compiler=qoi; option=+FH
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-3}" --target zulc "$compiler" device_database >/dev/null
zulc="$PWD/build/stage/zulc/zulc"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
block='      output_high(PIN_B0); delay_ms(1);
      output_low(PIN_B0); delay_ms(2);
      output_high(PIN_B1); delay_ms(10);
      output_low(PIN_B1); delay_ms(25);
      output_high(PIN_B2); delay_ms(100);
      output_low(PIN_B2); delay_ms(250);
      output_high(PIN_B3); delay_ms(500);
      output_low(PIN_B3); delay_ms(1000);
      output_high(PIN_B4); delay_us(1500);
      output_low(PIN_B4); delay_us(2000);
      output_high(PIN_B5); delay_us(5000);
      output_low(PIN_B5); delay_us(20000);'
printf '%-10s %14s %14s\n' clock "12 delays" "36 delays"
for clock in "${clocks[@]}"; do
  sizes=()
  for copies in 1 3; do
    {
      printf '#include <%s>\n#fuses %s\n#use delay(clock=%s)\n' "$header" "$fuses" "$clock"
      if [ "${CORE:-pic18}" = pic12 ]; then
        for ((k = 0; k < copies; k++)); do printf 'void blink%d()\n{\n%s\n}\n' "$k" "$block"; done
        printf 'void main()\n{\n   while (1) {\n'
        for ((k = 0; k < copies; k++)); do printf '      blink%d();\n' "$k"; done
      else
        printf 'void main()\n{\n   while (1) {\n'
        for ((k = 0; k < copies; k++)); do printf '%s\n' "$block"; done
      fi
      printf '   }\n}\n'
    } >"$work/delays.c"
    (cd "$work" && "$zulc" "$option" ${LEVEL:+"+Y=$LEVEL"} delays.c >/dev/null)
    sizes+=("$(awk '/ROM used/ { print $3; exit }' "$work/delays.lst")")
  done
  printf '%-10s %14s %14s\n' "$((clock / 1000000)) MHz" "${sizes[0]} bytes" "${sizes[1]} bytes"
done

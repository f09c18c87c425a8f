#!/usr/bin/env bash
# Program size of constant delays on the PIC18F452: one program per clock (4, 20 and 64 MHz, or the
# clocks given in Hz) toggles pins with 12 constant delays (delay_ms of 1 to 1000, delay_us of 1500
# to 20000), and one with the same 12 three times; prints the ROM bytes of each (zulc's "ROM used").
# With CORE=pic14 the programs are built for the 16F877A (PART=16F628A for another 14-bit part) at 4,
# 10 and 20 MHz unless clocks are given (two bytes a program word). LEVEL=n compiles at optimization
# level n.
#   [CORE=pic14] [PART=...] [LEVEL=n] bench/delay-words.sh [CLOCK...]
set -euo pipefail
cd "$(dirname "$0")/.."
clocks=("$@")
if [ "${CORE:-pic18}" = pic14 ]; then
  [ ${#clocks[@]} -eq 0 ] && clocks=(4000000 10000000 20000000)
  header="${PART:-16F877A}.h"; compiler=qoe; option=+FM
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
      printf '#include <%s>\n#fuses HS,NOWDT\n#use delay(clock=%s)\nvoid main()\n{\n   while (1) {\n' "$header" "$clock"
      for ((k = 0; k < copies; k++)); do printf '%s\n' "$block"; done
      printf '   }\n}\n'
    } >"$work/delays.c"
    (cd "$work" && "$zulc" "$option" ${LEVEL:+"+Y=$LEVEL"} delays.c >/dev/null)
    sizes+=("$(awk '/ROM used/ { print $3; exit }' "$work/delays.lst")")
  done
  printf '%-10s %14s %14s\n' "$((clock / 1000000)) MHz" "${sizes[0]} bytes" "${sizes[1]} bytes"
done

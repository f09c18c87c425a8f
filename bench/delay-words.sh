#!/usr/bin/env bash
# Program size of constant delays: one program per clock toggles pins with 12 constant delays
# (delay_ms of 1 to 1000, delay_us of 1500 to 20000), and one with the same 12 three times; prints the
# ROM used by each (zulc's "ROM used", in bytes: two to a program word). The PIC18F452
# at 4, 20 and 64 MHz unless clocks are given in Hz; with CORE=pic12 a 12F509 on its internal 4 MHz
# (PART=16F57 for another 12-bit part, on the crystal, at 4 and 20 MHz unless clocks are given).
# A 12-bit procedure must fit one page: there each copy is a procedure of its own that main calls.
# LEVEL=n compiles at optimization level n.
#   [CORE=pic12] [PART=...] [LEVEL=n] bench/delay-words.sh [CLOCK...]
set -euo pipefail
cd "$(dirname "$0")/.."
clocks=("$@")
if [ "${CORE:-pic18}" = pic12 ]; then
  part="${PART:-12F509}"
  header="$part.h"; compiler=qoa; option=+FB
  fuses="XT,NOWDT"; default_clocks=(4000000 20000000)
  if [[ "$part" == 12F* ]]; then fuses="INTRC,NOWDT,NOMCLR"; default_clocks=(4000000); fi
else
  header=18F452.h; compiler=qoi; option=+FH; fuses="HS,NOWDT"
  default_clocks=(4000000 20000000 64000000)
fi
[ ${#clocks[@]} -eq 0 ] && clocks=("${default_clocks[@]}")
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
        # A 12-bit procedure must fit a page of 512 words: one procedure per copy, main calls them.
        for ((k = 0; k < copies; k++)); do printf 'void blink%d()
{
   {
%s
   }
}
' "$k" "$block"; done
        printf 'void main()
{
   while (1) {
'
        for ((k = 0; k < copies; k++)); do printf '      blink%d();
' "$k"; done
      else
        printf 'void main()
{
   while (1) {
'
        for ((k = 0; k < copies; k++)); do printf '%s\n' "$block"; done
      fi
      printf '   }\n}\n'
    } >"$work/delays.c"
    (cd "$work" && "$zulc" "$option" ${LEVEL:+"+Y=$LEVEL"} delays.c >/dev/null)
    sizes+=("$(awk '/ROM used/ { print $3; exit }' "$work/delays.lst")")
  done
  printf '%-10s %14s %14s\n' "$((clock / 1000000)) MHz" "${sizes[0]} bytes" "${sizes[1]} bytes"
done

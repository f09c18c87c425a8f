#!/usr/bin/env bash
# Constant delays measured in gpsim: for each clock (4, 8, 10, 20, 40 and 64 MHz, or the clocks given
# in Hz) one PIC18F452 program runs DELAY_CYCLES, DELAY_US and DELAY_MS of the table's counts (and
# DELAY_MS(65535), about 65.5 s of simulated time) between writes of a marker register. gpsim stops
# before each marker write ("break e ADDR", "run", "cycles"); the cycles between two stops less the
# marker's two instructions are the delay's. Prints one row per delay: the cycles measured at each
# clock, with "*" after any that is not the ideal count (count x clock / 4 per second, to the nearest
# cycle); exits 1 when one is not. The rows "delay_us(v=N)" pass N in a variable (an int16 one for
# "w=N"), so the delay routine
# of the #use delay runs: such a row is marked "*" when it is off the ideal count by more than one
# pass of the routine's loop, and not checked ("-") when the ideal is below 20 cycles (a count below
# the call's own overhead returns at once). With CORE=pic14 the programs run on a 16F877A (PART=16F628A
# for another 14-bit part gpsim models; the marker is PORTB) at 4, 10 and 20 MHz unless clocks are
# given; with CORE=pic12 on a 12F509 (PART=16F505 for another 12-bit part; the marker is GPIO or PORTB)
# at 4 MHz. LEVEL=n compiles at optimization level n.
#   [CORE=pic14|pic12] [PART=...] [LEVEL=n] bench/delays.sh [CLOCK...]
set -euo pipefail
cd "$(dirname "$0")/.."
clocks=("$@")
if [ "${CORE:-pic18}" = pic12 ]; then
  [ ${#clocks[@]} -eq 0 ] && clocks=(4000000)
  part="${PART:-12F509}"
  header="$part.h"; compiler=qoa; option=+FB; gpsim_part="p${part,,}"; marker_decl="#byte MARK = 6"; marker_word=0026
  fuses="INTRC,NOWDT,NOMCLR"
  [[ "$part" == 10F* ]] && fuses="NOWDT,NOMCLR"  # the internal oscillator is the only one
elif [ "${CORE:-pic18}" = pic14 ]; then
  [ ${#clocks[@]} -eq 0 ] && clocks=(4000000 10000000 20000000)
  part="${PART:-16F877A}"
  header="$part.h"; compiler=qoe; option=+FM; gpsim_part="p${part,,}"; marker_decl="#byte MARK = 6"; marker_word=0086
  fuses="HS,NOWDT"
else
  fuses="HS,NOWDT"
  [ ${#clocks[@]} -eq 0 ] && clocks=(4000000 8000000 10000000 20000000 40000000 64000000)
  header=18F452.h; compiler=qoi; option=+FH; gpsim_part=p18f452; marker_decl="#byte MARK = 0xF8C"; marker_word=6e8c
fi
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${JOBS:-3}" --target zulc "$compiler" device_database >/dev/null
zulc="$PWD/build/stage/zulc/zulc"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# call, count, units per second (0: instruction cycles)
cases=()
for n in 0 1 2 3 4 5 6 7 10 100 255 256 500 764 765; do cases+=("delay_cycles($n) $n 0"); done
for n in 1 10 255 256 999 1500 65535; do cases+=("delay_us($n) $n 1000000"); done
for n in 1 255 256 257 1000 65535; do cases+=("delay_ms($n) $n 1000"); done
for n in 0 12 13 16 17 40 100 255; do cases+=("delay_us(v=$n) $n 1000000"); done
for n in 1 10 255; do cases+=("delay_ms(v=$n) $n 1000"); done
# The 12-bit parts hold fewer variables: fewer two-byte counts there.
wide_us=(40 255 256 257 270 300 1000 4095 65535); wide_ms=(1 256 1000)
[ "${CORE:-pic18}" = pic12 ] && { wide_us=(300 65535); wide_ms=(); }
for n in "${wide_us[@]}"; do cases+=("delay_us(w=$n) $n 1000000"); done
for n in "${wide_ms[@]}"; do cases+=("delay_ms(w=$n) $n 1000"); done

# The cycles of one pass of the delay routine's loop for x cycles per unit: b x x rounded for the
# multiplier b of 1, 2, 4, 8 that brings it nearest a whole number, at least 3.
pass_cycles() {
  awk -v x="$1" 'function rnd(v) { return int(v + 0.5) }
    BEGIN { b = 1; if (x < 10) { best = 2; for (c = 1; c <= 8; c *= 2) { v = x * c; f = v - int(v); d = f < 1 - f ? f : 1 - f; if (d < best) { best = d; b = c } } }
      p = rnd(x * b); if (p < 2 && b < 8) { b *= 2; p *= 2 } if (p < 3 && b < 8) { b *= 2; p *= 2 } print (p < 3 ? 3 : p) }'
}
declare -A measured
status=0
for clock in "${clocks[@]}"; do
  {
    # Each variable count has its own variable, set before the first marker.
    decls=""; sets=""; body=""; k=1
    for c in "${cases[@]}"; do
      call="${c%% *}"
      if [[ "$call" == *"(v="* ]]; then
        n="${call#*(v=}"; decls+="unsigned int8 v$k;"$'\n'; sets+="   v$k = ${n%)};"$'\n'; call="${call%%(*}(v$k)"
      elif [[ "$call" == *"(w="* ]]; then
        n="${call#*(w=}"; decls+="unsigned int16 v$k;"$'\n'; sets+="   v$k = ${n%)};"$'\n'; call="${call%%(*}(v$k)"
      fi
      body+="   MARK = $k;"$'\n'"   $call;"$'\n'; k=$((k + 1))
    done
    printf '#include <%s>\n#fuses %s\n#use delay(clock=%s)\n%s\n%svoid main()\n{\n%s%s' "$header" "$fuses" "$clock" \
      "$marker_decl" "$decls" "$sets" "$body"
    printf '   MARK = 0xEE;\n   while (1) ;\n}\n'
  } >"$work/delays.c"
  (cd "$work" && "$zulc" "$option" ${LEVEL:+"+Y=$LEVEL"} delays.c >/dev/null)
  # The marker writes (MOVWF of the marker register), in address order.
  grep -v '^;' "$work/delays.hex" >"$work/plain.hex"
  mapfile -t marks < <(gpdasm -p "$gpsim_part" "$work/plain.hex" | awk -v w="$marker_word" '$2 == w { sub(":", "", $1); print "0x" $1 }')
  {
    for m in "${marks[@]}"; do echo "break e $m"; done
    for m in "${marks[@]}"; do printf 'run\ncycles\n'; done
    echo quit
  } >"$work/run.stc"
  mapfile -t stops < <(cd "$work" && gpsim -i -c run.stc delays.cod 2>&1 | sed -n 's/^\(\*\*gpsim> \)\{0,1\}\([0-9][0-9]*\) = 0x.*/\2/p')
  if [ ${#stops[@]} -ne ${#marks[@]} ] || [ ${#marks[@]} -ne $((${#cases[@]} + 1)) ]; then
    echo "clock $clock: ${#marks[@]} markers, ${#stops[@]} stops" >&2
    exit 1
  fi
  for ((i = 0; i < ${#cases[@]}; i++)); do
    measured[$clock,$i]=$((stops[i + 1] - stops[i] - 2))
  done
done

printf '%-20s' delay
for clock in "${clocks[@]}"; do printf '%14s' "$((clock / 1000000)) MHz"; done
printf '\n'
for ((i = 0; i < ${#cases[@]}; i++)); do
  read -r call count unit <<<"${cases[$i]}"
  printf '%-20s' "$call"
  for clock in "${clocks[@]}"; do
    if [ "$unit" -eq 0 ]; then ideal=$count; else ideal=$(((count * clock + 2 * unit) / (4 * unit))); fi
    got=${measured[$clock,$i]}
    mark=" "
    if [[ "$call" == *"(v="* || "$call" == *"(w="* ]]; then
      pass=$(pass_cycles "$(awk -v c="$clock" -v u="$unit" 'BEGIN { print c / 4 / u }')")
      diff=$((got - ideal)); diff=${diff#-}
      if [ "$ideal" -lt 20 ]; then mark="-"; elif [ "$diff" -gt "$pass" ]; then mark="*"; status=1; fi
    elif [ "$got" -ne "$ideal" ]; then
      mark="*"; status=1
    fi
    printf '%13s%s' "$got" "$mark"
  done
  printf '\n'
done
exit $status

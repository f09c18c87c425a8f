#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again: packages that are
# already there are left alone. Runs apt-get through sudo when not run as root.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build ccache pkg-config mold
  # the layout check of the C++ sources (scripts/check-format.sh)
  clang-format
  # tests
  libgtest-dev libgmock-dev
  # test oracles: assembler, disassembler, COFF/COD readers and the simulator
  gputils gpsim
  # the emulated debugger unit runs its target chip in gpsim's library
  gpsim-dev libglib2.0-dev
  # the fuzz target of the compiler (libFuzzer and the sanitizers' run-time)
  clang-16 libclang-rt-16-dev
  # printed pages: page count, text and pixels of the PDF files the printing tests write
  poppler-utils
  # programs: GUI, firmware archives, USB debugger units
  qt6-base-dev libzip-dev libftdi1-dev
  # the SVG icons of qev's toolbars
  libqt6svg6
  # the font the window tests draw with on Qt's offscreen platform
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

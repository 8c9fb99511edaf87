#!/usr/bin/env bash
# Makes the MPEG-2.5 Layer III fixtures (m25-*.bit) and their reference decodes (m25-*.pcm).
# Needs sox, lame and mpg123; the tests only read the committed results.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make() { # name, rate, channels, lame options
  local name=$1 rate=$2 ch=$3; shift 3
  sox -n -r "$rate" -c "$ch" -b 16 "$tmp/$name.wav" synth 2 sine 40-3500 sine 3000-60 vol -20dB
  lame -t -S --cbr "$@" "$tmp/$name.wav" "$name.bit"
  mpg123 -q --no-gapless -s "$name.bit" > "$name.pcm"
}
make m25-8k-mono 8000 1 -b 16 -m m --resample 8
make m25-11k-stereo 11025 2 -b 32 -m s --resample 11.025
make m25-12k-joint 12000 2 -b 32 -m j --resample 12
{ lame --version | head -1; mpg123 --version; sox --version; } > m25-tools.txt

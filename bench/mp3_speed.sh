#!/usr/bin/env bash
# Decoding speed against mpg123, both timed in the same run: a five-minute 44.1 kHz stereo
# 128 kbit/s file is made once (sox, lame), then `mp3_decode FILE` and
# `mpg123 -q -s FILE > /dev/null` run in turn for several rounds; the medians and their ratio
# (ours / mpg123, lower is faster) are printed.
# Usage: bench/mp3_speed.sh [ROUNDS]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
mt_need_packages sox lame mpg123
rounds=${1:-9}
build=${BUILD_DIR:-build}
if [ ! -x "$build/bin/mp3_decode" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target mp3_decode -j "$(mt_jobs)" >/dev/null
fi
data="$build/bench-data"
mkdir -p "$data"
file="$data/five-minutes.mp3"
if [ ! -s "$file" ]; then
  # Music-like load: pink noise with two moving tones, in stereo.
  sox -n -r 44100 -c 2 -b 16 "$data/five-minutes.wav" synth 300 pinknoise synth 300 sine mix 200-2000 \
    synth 300 sine mix 3000-300 vol -12dB
  lame -t -S --cbr -b 128 "$data/five-minutes.wav" "$file" 2>/dev/null
  rm -f "$data/five-minutes.wav"
fi

now() { date +%s.%N; }
ours=() theirs=()
for ((r = 0; r < rounds; r++)); do
  t0=$(now); "$build/bin/mp3_decode" "$file"; t1=$(now)
  mpg123 -q -s "$file" > /dev/null; t2=$(now)
  ours+=("$(awk "BEGIN { print $t1 - $t0 }")")
  theirs+=("$(awk "BEGIN { print $t2 - $t1 }")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mo=$(median "${ours[@]}")
mt=$(median "${theirs[@]}")
printf 'mp3_decode median %.3f s, mpg123 median %.3f s over %d rounds: ratio %.2f\n' \
  "$mo" "$mt" "$rounds" "$(awk "BEGIN { print $mo / $mt }")"

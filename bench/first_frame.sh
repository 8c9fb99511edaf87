#!/usr/bin/env bash
# Start-up time of the headless program: from starting the process to the opening titles' first
# frame, the maker's logo shown (a script marks a file after that frame), and to the end of the
# process after it quits. Medians over several rounds.
# Usage: bench/first_frame.sh [ROUNDS]   (BUILD_DIR defaults to build; the working folder is
# BUILD_DIR/game when the game data has been made, else an empty one)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
mt_need_packages python3
rounds=${1:-21}
build=${BUILD_DIR:-build}
if [ ! -x "$build/bin/marbletide" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target marbletide -j "$(mt_jobs)" >/dev/null
fi
exe=$(realpath "$build/bin/marbletide")
work=$(mktemp -d "${TMPDIR:-/tmp}/mt-firstframe-XXXXXX")
trap 'rm -rf "$work"' EXIT
game="$build/game"
[ -d "$game" ] || game="$work"
# Frame 1 switches to the opening titles, whose start shows the logo; the mark comes before
# frame 2.
printf 'wait 1\nmark shown\nquit\n' > "$work/run.txt"

python3 - "$exe" "$work" "$(realpath "$game")" "$rounds" <<'EOF'
import os, statistics, subprocess, sys, time
exe, work, game, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
env = dict(os.environ, MARBLETIDE_PLATFORM="headless", MARBLETIDE_SCRIPT=os.path.join(work, "run.txt"))
mark = os.path.join(work, "shown")
shown, ended = [], []
for _ in range(rounds):
    if os.path.exists(mark):
        os.remove(mark)
    t0 = time.perf_counter()
    p = subprocess.Popen([exe], cwd=game, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while not os.path.exists(mark) and p.poll() is None:
        time.sleep(0.0002)
    t1 = time.perf_counter()
    code = p.wait()
    t2 = time.perf_counter()
    if code != 0 or not os.path.exists(mark):
        sys.exit("marbletide exited with %d before its first frame" % code)
    shown.append(t1 - t0)
    ended.append(t2 - t0)
print("titles' first frame shown: median %.1f ms (min %.1f); process ended: median %.1f ms, over %d rounds"
      % (statistics.median(shown) * 1e3, min(shown) * 1e3, statistics.median(ended) * 1e3, rounds))
EOF

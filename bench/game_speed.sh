#!/usr/bin/env bash
# The program's speed where a player waits, measured in one run and printed side by side with
# its targets:
#   - process start to the title screen drawn (the headless program in a copy of the game folder
#     with one player; a script marks a file once the title screen has been shown), median of
#     several starts, and the CPU time of such a run, which a loaded machine stretches less;
#   - a frame of a four-grid game in CPU time: the grids' model alone (bench_game_grid), model
#     and drawing (bench_game_draw), and the whole frame of the program's game screen with its
#     windows and the page flip (bench_game_screens);
#   - a skin loaded and applied to a team (bench_team_skin) and entering world select and a
#     world's map (bench_game_screens).
# Usage: bench/game_speed.sh [ROUNDS]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
mt_need_packages python3
rounds=${1:-15}
build=${BUILD_DIR:-build}
targets=(marbletide game_data bench_game_grid bench_game_draw bench_team_skin bench_game_screens)
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(mt_jobs)" >/dev/null
bin=$(realpath "$build/bin")
game=$(realpath "$build/game")
work=$(mktemp -d "${TMPDIR:-/tmp}/mt-gamespeed-XXXXXX")
trap 'rm -rf "$work"' EXIT
export MT_GAME_DIR=$game

python3 - "$bin" "$game" "$work" "$rounds" <<'EOF'
import json, os, shutil, statistics, subprocess, sys, time
bin, game, work, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
folder = os.path.join(work, "game")
shutil.copytree(game, folder)
env = dict(os.environ, MARBLETIDE_PLATFORM="headless", HOME=folder, XDG_CONFIG_HOME=folder,
           MARBLETIDE_DRIVE_C=folder, TMPDIR=work)
env.pop("MARBLETIDE_SETTINGS", None)

def program(script):
    path = os.path.join(folder, "run.txt")  # marks land beside the script
    with open(path, "w") as f:
        f.write(script)
    return subprocess.Popen([os.path.join(bin, "marbletide")], cwd=folder, env=dict(env, MARBLETIDE_SCRIPT=path),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

# One player, made as a person does on the first start: the welcome's Create player, the
# portrait chooser's OK.
if program("wait 4\nsettle 10\nkey press Enter\nsettle 10\nkey press Enter\nsettle 10\nquit\n").wait() != 0:
    sys.exit("the first start did not make a player")
# Frame 1 shows the opening titles, frame 2 switches to the title screen and fades it in.
mark = os.path.join(folder, "title")
starts, cpus = [], []
for _ in range(rounds):
    if os.path.exists(mark):
        os.remove(mark)
    t0 = time.perf_counter()
    p = program("wait 2\nmark title\nquit\n")
    while not os.path.exists(mark) and p.poll() is None:
        time.sleep(0.0002)
    starts.append(time.perf_counter() - t0)
    _, status, usage = os.wait4(p.pid, 0)
    cpus.append(usage.ru_utime + usage.ru_stime)
    if status != 0 or not os.path.exists(mark):
        sys.exit("marbletide stopped before its title screen")

def bench(name, pattern):
    out = subprocess.run([os.path.join(bin, name), "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                         env=dict(os.environ, TMPDIR=work), check=True, capture_output=True, text=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}

def ms(b, counter=None):
    if "error_occurred" in b and b["error_occurred"]:
        return float("nan")
    if counter:
        return b[counter] * 1e3
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["cpu_time"] * scale

grid = bench("bench_game_grid", "BM_four_grids_random_play")
draw = bench("bench_game_draw", "BM_four_grids_window")
screens = bench("bench_game_screens", ".")
skins = bench("bench_team_skin", "BM_LoadAndApplySkin")
rows = [
    ("start to the title screen drawn (wall, median)", statistics.median(starts) * 1e3, 200),
    ("  the whole run to its quit, CPU (median)", statistics.median(cpus) * 1e3, None),
    ("four-grid frame: model", ms(grid["BM_four_grids_random_play"], "frame"), None),
    ("four-grid frame: model and drawing", ms(draw["BM_four_grids_window"], "frame_ms"), None),
    ("four-grid frame: the game screen, whole", ms(screens["BM_FourGridGameFrame"], "frame_ms"), 1),
    ("skin default.skn, one grid", ms(skins["BM_LoadAndApplySkin/0/1"]), 100),
    ("skin paper.skn, one grid", ms(skins["BM_LoadAndApplySkin/1/1"]), 100),
    ("skin default.skn, four grids", ms(skins["BM_LoadAndApplySkin/0/4"]), None),
    ("entering world select", ms(screens["BM_EnterWorldSelect"]), None),
    ("entering a world's map", ms(screens["BM_EnterWorldMap"]), None),
]
print("load average %s (%d cores)" % (" ".join(open("/proc/loadavg").read().split()[:3]), os.cpu_count()))
print("%-48s %10s %10s" % ("", "ms", "target"))
for what, value, target in rows:
    verdict = "" if target is None else ("  under %d ms" % target if value < target else "  MISSED %d ms" % target)
    print("%-48s %10.3f%s" % (what, value, verdict))
EOF

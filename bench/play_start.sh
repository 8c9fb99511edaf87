#!/usr/bin/env bash
# How long ./play takes from the command to the game's first picture, in three forms, run one
# after the other in a scratch game folder:
#   - first start after a build, into a new game folder: all of the shipped data is copied;
#   - first start after the data was made again alike (its files rewritten, as a build that
#     changed nothing they hold leaves them): every file is read, none copied;
#   - a start with nothing changed: nothing to build, nothing to refresh;
# and, for comparison, the program alone started in the folder.
# The program runs headless with a script that marks a file after its first frame (the opening
# titles, the picture a window would show first) and quits; the time to the mark stands for the
# time to the window, the time to the end includes the program shutting down. Medians over
# several rounds. It also says whether the start with nothing changed printed anything besides
# the program's own lines.
# Usage: bench/play_start.sh [ROUNDS]   (build/ as ./play builds it; ROUNDS defaults to 7)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
mt_need_packages python3
rounds=${1:-7}
# The build as ./play leaves it, so that the rounds find nothing to build.
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target marbletide game_data -j "$(mt_jobs)" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/mt-playstart-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$PWD" "$work" "$rounds" <<'EOF'
import os, shutil, statistics, subprocess, sys, time
root, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
folder, home = os.path.join(work, "game"), os.path.join(work, "home")
os.makedirs(home)
script = os.path.join(work, "run.txt")
with open(script, "w") as f:
    f.write("wait 1\nmark shown\nquit\n")
mark = os.path.join(work, "shown")
env = dict(os.environ, MARBLETIDE_PLATFORM="headless", MARBLETIDE_SCRIPT=script, MARBLETIDE_GAME_DIR=folder,
           HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home, MARBLETIDE_DRIVE_C=folder, TMPDIR=work)
env.pop("MARBLETIDE_SETTINGS", None)

def start(command, cwd):
    """Seconds to the mark and to the end, and what the command printed."""
    if os.path.exists(mark):
        os.remove(mark)
    t0 = time.perf_counter()
    p = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    while not os.path.exists(mark) and p.poll() is None:
        time.sleep(0.0005)
    shown = time.perf_counter() - t0
    out = p.communicate()[0].decode(errors="replace")
    ended = time.perf_counter() - t0
    if p.returncode != 0 or not os.path.exists(mark):
        sys.exit("%s exited with %d before its first frame:\n%s" % (command[0], p.returncode, out))
    return shown, ended, out

def remake_data():
    # The build's data rewritten alike: every shipped file newer, then the tool's stamp.
    game = os.path.join(root, "build", "game")
    for name in sorted(os.listdir(game)):
        if not name.startswith("."):
            os.utime(os.path.join(game, name))
    os.utime(os.path.join(game, ".stamp"))

play = [os.path.join(root, "play")]
forms = {"first start, new game folder": [], "first start, data made again": [], "nothing changed": [],
         "the program alone": []}
outputs = {"nothing changed": set(), "the program alone": set()}
for _ in range(rounds):
    shutil.rmtree(folder, ignore_errors=True)
    forms["first start, new game folder"].append(start(play, root)[:2])
    remake_data()
    forms["first start, data made again"].append(start(play, root)[:2])
    shown, ended, out = start(play, root)
    forms["nothing changed"].append((shown, ended))
    outputs["nothing changed"].add(out)
    shown, ended, out = start([os.path.join(root, "build", "bin", "marbletide")], folder)
    forms["the program alone"].append((shown, ended))
    outputs["the program alone"].add(out)

print("./play from the command to the first picture (process end), median over %d rounds:" % rounds)
for name, times in forms.items():
    print("  %-30s %6.0f ms  (%6.0f ms)" % (name, statistics.median(t[0] for t in times) * 1e3,
                                            statistics.median(t[1] for t in times) * 1e3))
alone = outputs["the program alone"]
extra = [o for o in outputs["nothing changed"] if o not in alone]
print("  nothing changed: ./play printed %s" %
      ("nothing besides the program's lines" if not extra else "more than the program:\n" + extra[0]))
EOF

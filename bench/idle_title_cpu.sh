#!/usr/bin/env bash
# Processor time (user + system) the program uses per second on the idle title screen, in a real
# window on an Xvfb server, where presenting does not wait for the display (SDL_RENDER_VSYNC=0):
# with the configuration's 3D device on the GL renderer and on SDL's software renderer (the
# program names its renderer, so SDL_RENDER_DRIVER does not choose it). Both sides in one run,
# round by round in turn: "before", the same binary with the frame pacing turned off (MARBLETIDE_FRAME_PACING=0,
# the loop paced by presenting alone as it was), and "after", paced. The X server's processor
# time is shown too: it draws every frame presented. Medians over the rounds.
# Usage: bench/idle_title_cpu.sh [ROUNDS] [SECONDS]   (BUILD_DIR defaults to build; ROUNDS 3,
# SECONDS measured per run 5)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
mt_need_packages python3 xvfb
rounds=${1:-3}
seconds=${2:-5}
build=${BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target marbletide game_data -j "$(mt_jobs)" >/dev/null
exe=$(realpath "$build/bin/marbletide")
game=$(realpath "$build/game")
work=$(mktemp -d "${TMPDIR:-/tmp}/mt-idlecpu-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$exe" "$game" "$work" "$rounds" "$seconds" <<'EOF'
import os, shutil, statistics, subprocess, sys, time
exe, game, work, rounds, seconds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
folder = os.path.join(work, "game")
shutil.copytree(game, folder)
base = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, MARBLETIDE_DRIVE_C=folder, TMPDIR=work)
for name in ("MARBLETIDE_SETTINGS", "MARBLETIDE_SCRIPT", "MARBLETIDE_FRAME_PACING", "SDL_RENDER_DRIVER",
             "SDL_RENDER_VSYNC"):
    base.pop(name, None)
hz = os.sysconf("SC_CLK_TCK")

def cpu(pid):
    """User + system seconds of a process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / hz

# One player, made as a person does on the first start, so that the title screen is idle.
script = os.path.join(folder, "first.txt")
with open(script, "w") as f:
    f.write("wait 4\nsettle 10\nkey press Enter\nsettle 10\nkey press Enter\nsettle 10\nquit\n")
if subprocess.run([exe], cwd=folder, env=dict(base, MARBLETIDE_PLATFORM="headless", MARBLETIDE_SCRIPT=script),
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
    sys.exit("the first start did not make a player")

display = 90
while os.path.exists("/tmp/.X%d-lock" % display) or os.path.exists("/tmp/.X11-unix/X%d" % display):
    display += 1
xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    for _ in range(200):
        if os.path.exists("/tmp/.X11-unix/X%d" % display):
            break
        time.sleep(0.05)
    else:
        sys.exit("Xvfb :%d did not start" % display)
    base["DISPLAY"] = ":%d" % display
    base.update(MARBLETIDE_PLATFORM="sdl", SDL_AUDIODRIVER="dummy", SDL_RENDER_VSYNC="0")

    settings = os.path.join(folder, "marbletide", "settings")

    def idle(device, extra):
        """Processor seconds per second of the program and of the X server on the title screen, and
        the renderer the program said it made."""
        lines = ["[Software\\Kite Foundry\\Marbletide]"]
        if os.path.exists(settings):
            with open(settings) as f:
                lines = [l for l in f.read().splitlines() if not l.startswith("3DDriverGUID=")]
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w") as f:
            f.write("\n".join(lines + ["3DDriverGUID=binary:" + device]) + "\n")
        log = os.path.join(folder, "OPAL.LOG")
        if os.path.exists(log):
            os.remove(log)
        p = subprocess.Popen([exe, "/DEBUG", "/WINDOW"], cwd=folder, env=dict(base, **extra),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            end = time.time() + 60
            while time.time() < end and p.poll() is None:
                if os.path.exists(log) and "Exited state_titlescreen::init()" in open(log, errors="replace").read():
                    break
                time.sleep(0.1)
            else:
                sys.exit("marbletide did not reach its title screen")
            time.sleep(1.5)  # the fade in, the music started
            t0, c0, x0 = time.perf_counter(), cpu(p.pid), cpu(xvfb.pid)
            time.sleep(seconds)
            t1, c1, x1 = time.perf_counter(), cpu(p.pid), cpu(xvfb.pid)
            said = open(log, errors="replace").read().splitlines()
            made = [l.split("plat::video: renderer ", 1)[1] for l in said if "plat::video: renderer " in l]
            paced = any("plat::video: " in l and "frames are held to" in l for l in said)
            return (c1 - c0) / (t1 - t0), (x1 - x0) / (t1 - t0), (made[-1] if made else "?") + (
                "; presents do not wait, paced" if paced else "")
        finally:
            p.terminate()
            p.wait()

    # The configuration's 3D device: the first accelerated renderer, and SDL's software one.
    renderers = [("GL renderer", "6d743364000148414c20736f66740001"),
                 ("software renderer", "6d743364000252474220736f66740002")]
    sides = [("before (pacing off)", {"MARBLETIDE_FRAME_PACING": "0"}), ("after (paced)", {})]
    got = {}
    for _ in range(rounds):
        for r, device in renderers:
            for s, senv in sides:
                got.setdefault((r, s), []).append(idle(device, senv))
finally:
    xvfb.terminate()
    xvfb.wait()

print("load average %s (%d cores); %d rounds of %.0f s each" %
      (" ".join(open("/proc/loadavg").read().split()[:3]), os.cpu_count(), rounds, seconds))
print("%-20s %-20s %10s %10s   %s" % ("idle title screen", "", "program", "X server", "renderer made"))
for r, _ in renderers:
    for s, _ in sides:
        runs = got[(r, s)]
        print("%-20s %-20s %8.1f %% %8.1f %%   %s" % (r, s, statistics.median(x[0] for x in runs) * 100,
                                                    statistics.median(x[1] for x in runs) * 100, runs[-1][2]))
print("(processor time per second of wall time; 100 % is one core busy)")
EOF

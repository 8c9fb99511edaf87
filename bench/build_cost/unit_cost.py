#!/usr/bin/env python3
"""Compile cost of a build's units in two forms, side by side in one run.

Compiles a sample of the units of a configured build folder (its compile_commands.json) once as
configured and once in another form (flags removed and added), interleaved so that other load
on the machine hits both alike, and prints the CPU seconds (user+sys) of each form per kind of
unit (library code, suites) with the ratio. The objects go to a temporary folder.

  unit_cost.py BUILD [--every N] [--drop REGEX]... [--add FLAG]...
"""
import argparse, json, os, re, resource, shlex, subprocess, sys, tempfile


def cpu_of(args, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    ok = subprocess.run(args, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return ok, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--every", type=int, default=10, help="take every Nth unit")
    ap.add_argument("--drop", action="append", default=[], help="regex removed from the command")
    ap.add_argument("--add", action="append", default=[], help="flag added to the command")
    a = ap.parse_args()
    units = json.load(open(os.path.join(a.build, "compile_commands.json")))[:: a.every]
    totals = {}
    with tempfile.TemporaryDirectory() as tmp:
        for n, u in enumerate(units):
            command = re.sub(r" -o \S+", f" -o {tmp}/unit.o", u["command"])
            command = re.sub(r" -MD -MT \S+ -MF \S+", "", command)
            other = command
            for d in a.drop:
                other = re.sub(d, "", other)
            other = other.replace(" -c ", " " + " ".join(a.add) + " -c ", 1)
            kind = "suite" if "/tests/" in u["file"] else "library"
            ok1, c1 = cpu_of(shlex.split(command), u["directory"])
            ok2, c2 = cpu_of(shlex.split(other), u["directory"])
            if not (ok1 and ok2):
                print(f"skipped (does not compile alone): {u['file']}", file=sys.stderr)
                continue
            t = totals.setdefault(kind, [0, 0.0, 0.0])
            t[0] += 1; t[1] += c1; t[2] += c2
            print(f"{kind:8} {c1:6.2f} {c2:6.2f}  {os.path.relpath(u['file'])}", flush=True)
    print(f"{'kind':8} {'units':>5} {'as built s':>11} {'other s':>9} {'built/other':>11}")
    for kind, (count, c1, c2) in sorted(totals.items()):
        print(f"{kind:8} {count:5} {c1:11.1f} {c2:9.1f} {c1 / c2:11.2f}")


if __name__ == "__main__":
    main()

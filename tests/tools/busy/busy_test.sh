#!/usr/bin/env bash
# tools/busy.sh: the command's exit status is the script's; SIGTERM, SIGINT and SIGHUP sent to
# the script reach the command; no busy process outlives the script, however it ended.
# Usage: busy_test.sh PATH/TO/tools/busy.sh
set -u
busy=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/mt-busy-XXXXXX")
started=()
trap 'for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Whether the process is gone (a zombie is: it has ended, only its parent has not looked yet).
gone() { [ ! -e "/proc/$1/stat" ] || [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = Z ]; }
# Waits up to 20 s for the condition (a command); false when it does not hold by then.
waitfor() {
  local i
  for ((i = 0; i < 2000; i++)); do "$@" && return 0; sleep 0.01; done
  return 1
}

# The command: says its id once it runs, and ends with a status of its own for each signal
# (without the traps, as a signal leaves it).
command() {
  local marker=$1 traps=$2
  if [ "$traps" = yes ]; then
    echo "sh -c 'echo \$\$ >$marker; trap \"exit 5\" TERM; trap \"exit 6\" INT; trap \"exit 4\" HUP; while :; do sleep 0.05; done'"
  else
    echo "sh -c 'echo \$\$ >$marker; exec sleep 600'"
  fi
}

# name, signal to the script (none: the command ends by itself), the command's traps, status.
cases=(
  "an ordinary end|none|exit|7"
  "SIGTERM|TERM|yes|5"
  "SIGINT|INT|yes|6"
  "SIGHUP|HUP|yes|4"
  "SIGTERM to a command that does not catch it|TERM|no|143"
  "SIGKILL, which no trap sees|KILL|no|-"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name sig traps want <<<"$c"
  n=$((n + 1))
  marker=$work/started$n
  if [ "$traps" = exit ]; then
    cmd="sh -c 'echo \$\$ >$marker; read -r _ <$work/go$n; exit 7'"
    mkfifo "$work/go$n"
  else
    cmd=$(command "$marker" "$traps")
  fi
  # Started with the signals a terminal leaves a program (a script's background command ignores
  # SIGINT).
  env --default-signal=INT,HUP,TERM bash "$busy" -n 3 -d 10 bash -c "$cmd" 2>/dev/null </dev/null &
  script=$!
  started+=("$script")
  if ! waitfor [ -s "$marker" ]; then
    fail "$name: the command did not start"
    continue
  fi
  commandpid=$(cat "$marker")
  started+=("$commandpid")
  spinners=()
  for p in $(ps -o pid= --ppid "$script"); do
    # The command runs under nice and bash: its process is busy.sh's child or that child's.
    [ "$p" = "$commandpid" ] || [ "$(ps -o pid= --ppid "$p" | tr -d ' ')" = "$commandpid" ] || spinners+=("$p")
  done
  [ ${#spinners[@]} -eq 3 ] || fail "$name: ${#spinners[@]} busy processes, not 3"
  started+=("${spinners[@]}") # ended at the end whatever happens
  # Killed, it has no status to keep; and bash would tell of the job.
  [ "$sig" = KILL ] && disown "$script"
  if [ "$sig" = none ]; then echo >"$work/go$n"; else kill -s "$sig" "$script"; fi
  # A script that does not end (its command never told) fails the case rather than the run.
  if ! waitfor gone "$script"; then
    fail "$name: the script did not end"
    kill -KILL "$script" "$commandpid" 2>/dev/null
  fi
  wait "$script" 2>/dev/null
  status=$?
  if [ "$want" != - ] && [ "$status" != "$want" ]; then fail "$name: exit status $status, not $want"; fi
  for p in "${spinners[@]}"; do waitfor gone "$p" || fail "$name: busy process $p outlived the script"; done
  kill -KILL "$commandpid" 2>/dev/null
done

[ $failures -eq 0 ] && echo "busy.sh: all checks passed"
exit $((failures > 0))

#!/usr/bin/env bash
# Runs a command on a machine busier than it is, to bring out tests whose verdict depends on
# the machine's speed: N busy processes (default two per core) spin at normal priority for as
# long as the command runs, and the command runs at nice 10 beside them.
#
#   tools/busy.sh [-n N] [-d PERCENT] command [args...]
#
# -n N        busy processes (MT_BUSY_PROCS; default two per core)
# -d PERCENT  the share of each 100 ms that a busy process spins (MT_BUSY_DUTY; default 40):
#             at 100 the command gets only what nice 10 leaves it and ./test takes hours,
#             so the busy processes leave gaps and the command meets long stalls, not a halt.
# The command's exit status is this script's. SIGTERM, SIGINT and SIGHUP to this script stop
# the busy processes and go on to the command; its exit status is still this script's.
set -uo pipefail

procs=${MT_BUSY_PROCS:-$(( 2 * $(nproc) ))}
duty=${MT_BUSY_DUTY:-40}
while [ $# -gt 0 ]; do
  case $1 in
    -n) procs=$2; shift 2 ;;
    -d) duty=$2; shift 2 ;;
    --) shift; break ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then echo "usage: tools/busy.sh [-n N] [-d PERCENT] command [args...]" >&2; exit 2; fi
if ! [[ $procs =~ ^[0-9]+$ && $duty =~ ^[0-9]+$ ]] || [ "$duty" -lt 1 ] || [ "$duty" -gt 100 ]; then
  echo "busy.sh: -n takes a count and -d a percentage from 1 to 100" >&2; exit 2
fi

# One busy process: spins for duty ms of every 100 ms, sleeping the rest in the shell itself
# (read with a timeout on a pipe nobody writes), so nothing is started per period. The periods
# of the processes drift apart, so the stalls come at every moment of the command. It ends by
# itself once this script has gone, however it went (a SIGKILL runs no trap).
parent=$$
spin() {
  local on=$(( duty * 1000 )) off start now fd
  off=$(printf '0.%03d' $(( 100 - duty )))
  exec {fd}<> <(:)
  while kill -0 "$parent" 2>/dev/null; do
    start=${EPOCHREALTIME/./}
    now=$start
    while (( now - start < on )); do now=${EPOCHREALTIME/./}; done
    if (( duty < 100 )); then read -r -t "$off" -u "$fd" _; fi
  done
}

pids=()
cmd=
stop() {
  if [ ${#pids[@]} -gt 0 ]; then
    kill "${pids[@]}" 2>/dev/null
    wait "${pids[@]}" 2>/dev/null
  fi
  pids=()
}
# A signal to this script goes on to the command, which decides how to end; the spinners stop at
# once, so that it ends unhindered.
forward() {
  stop
  # Before the command runs there is nothing to wait for.
  [ -n "$cmd" ] || exit $(( 128 + $(kill -l "$1") ))
  kill -s "$1" "$cmd" 2>/dev/null
}
trap 'forward TERM' TERM
trap 'forward INT' INT
trap 'forward HUP' HUP
trap stop EXIT

for (( i = 0; i < procs; i++ )); do spin </dev/null >/dev/null 2>&1 & pids+=($!); done
echo "busy.sh: $procs busy processes spinning ${duty} % of the time; running at nice 10: $*" >&2
start=$(date +%s)
# In the background, so that a signal is handled while it runs (bash runs traps only between
# commands), and with job control for that moment, so that it does not ignore SIGINT as other
# background commands of a script do. Its input stays this script's.
set -m
nice -n 10 "$@" <&0 &
cmd=$!
set +m
# A trapped signal ends a wait early, with a status of its own: wait on while the command runs;
# once it has ended, a wait gives its own status.
while wait "$cmd"; rc=$?; (( rc > 128 )) && kill -0 "$cmd" 2>/dev/null; do :; done
if (( rc > 128 )); then wait "$cmd"; rc=$?; fi
echo "busy.sh: exit status $rc after $(( $(date +%s) - start )) s" >&2
exit $rc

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
# The command's exit status is this script's.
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
# of the processes drift apart, so the stalls come at every moment of the command.
spin() {
  local on=$(( duty * 1000 )) off start now fd
  off=$(printf '0.%03d' $(( 100 - duty )))
  exec {fd}<> <(:)
  while :; do
    start=${EPOCHREALTIME/./}
    now=$start
    while (( now - start < on )); do now=${EPOCHREALTIME/./}; done
    if (( duty < 100 )); then read -r -t "$off" -u "$fd" _; fi
  done
}

pids=()
stop() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  wait "${pids[@]}" 2>/dev/null
  pids=()
}
trap 'stop; exit 130' INT TERM
trap stop EXIT

for (( i = 0; i < procs; i++ )); do spin </dev/null >/dev/null 2>&1 & pids+=($!); done
echo "busy.sh: $procs busy processes spinning ${duty} % of the time; running at nice 10: $*" >&2
start=$(date +%s)
nice -n 10 "$@"
rc=$?
echo "busy.sh: exit status $rc after $(( $(date +%s) - start )) s" >&2
exit $rc

#!/usr/bin/env bash
# Two copies of the game in real windows, each on an Xvfb server of its own (so that each window
# sits at 0,0 of its screen and xdotool's coordinates are the game's), set up one network game
# over loopback sockets through the screens: each makes its player on the first start, one
# hosts and the other joins, both add a team and a second player, chat and are ready; the host
# counts down, both play a little with the keys and end the game through the Escape menu to the
# results. Each step waits on the lines of the program's log (/DEBUG), and every step's picture
# of each window is written to OUT as NN-COPY-step.png to be looked at. For looking, not a test.
#
#   tools/xvfb/two_copies.sh [OUT]      (OUT: a new folder under $TMPDIR by default)
#
# MT_BUILD names the build folder (default: build, with bin/marbletide and the game data in
# game/); MT_DISPLAY the first X display number to try (default 91; the first two free ones are taken);
# MT_PORT_BASE the first of the four ports the session search uses (default: picked at random).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${MT_BUILD:-$root/build}
exe=$build/bin/marbletide
data=$build/game
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "error: $tool is needed (xvfb, xdotool, imagemagick)" >&2; exit 1; }
done
[ -x "$exe" ] && [ -f "$data/title.brx" ] || {
    echo "error: no program or game data in $build (cmake --build build --target marbletide game_data)" >&2
    exit 1
}
out=${1:-$(mktemp -d "${TMPDIR:-/tmp}/two-copies-XXXXXX")}
mkdir -p "$out"
out=$(cd "$out" && pwd)
port_base=${MT_PORT_BASE:-$((30000 + RANDOM % 2000 * 8))}

names=(HOST JOIN)
players=("Ada" "Brian")
seconds=("Cleo" "Dora") # each computer's second player
declare -A display pid server
step=0

# ---- the servers and the copies ----

free_display() { # first
    local n=$1
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo "$n"
}

stop_all() {
    local name
    for name in "${names[@]}"; do
        [ -n "${pid[$name]:-}" ] && kill "${pid[$name]}" 2>/dev/null && wait "${pid[$name]}" 2>/dev/null
        [ -n "${server[$name]:-}" ] && kill "${server[$name]}" 2>/dev/null && wait "${server[$name]}" 2>/dev/null
    done
    return 0
}
trap stop_all EXIT

fail() {
    echo "error: $*" >&2
    echo "the copies' folders and pictures are in $out" >&2
    exit 1
}

start_server() { # name number
    local name=$1 n=$2 i
    Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >"$out/xvfb-$name.txt" 2>&1 &
    server[$name]=$!
    display[$name]=:$n
    for i in $(seq 100); do
        DISPLAY=:$n xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    fail "Xvfb :$n did not start"
}

# The copy's own folder with the shipped data, its HOME and settings inside it.
start_copy() { # name
    local name=$1 dir=$out/$1
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -r "$data"/. "$dir"/
    rm -f "$dir/.stamp" "$dir/.shipped"
    (
        cd "$dir"
        exec env -u MARBLETIDE_SETTINGS -u MARBLETIDE_SCRIPT \
            HOME="$dir" XDG_CONFIG_HOME="$dir" XDG_DATA_HOME="$dir" XDG_CACHE_HOME="$dir" XDG_STATE_HOME="$dir" \
            DISPLAY="${display[$name]}" MARBLETIDE_PLATFORM=sdl MARBLETIDE_DRIVE_C="$dir" \
            SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" \
            MARBLETIDE_NET=socket MARBLETIDE_NET_PORT_BASE="$port_base" MARBLETIDE_NET_PORT_COUNT=4 \
            MARBLETIDE_NET_SEARCH_MS=400 MARBLETIDE_COMPUTERNAME="$name" \
            "$exe" /DEBUG /WINDOW >"$dir/stdout.txt" 2>"$dir/stderr.txt"
    ) &
    pid[$name]=$!
}

# ---- waiting ----

logfile() { find "$out/$1" -maxdepth 1 -iname opal.log -print -quit; }

# Until the copy's log has the text (as many times as asked), or fails after the seconds.
waitlog() { # name seconds text [times]
    local name=$1 seconds=$2 text=$3 times=${4:-1} end log
    end=$((SECONDS + seconds))
    while [ "$SECONDS" -le "$end" ]; do
        kill -0 "${pid[$name]}" 2>/dev/null || fail "$name ended while waiting for: $text"
        log=$(logfile "$name")
        [ -n "$log" ] && [ "$(grep -cF -- "$text" "$log")" -ge "$times" ] && return 0
        sleep 0.1
    done
    fail "$name: no \"$text\" in its log within $seconds s"
}

# Until the window's picture has stayed the same for half a second (at most the seconds).
settle() { # name [seconds]
    local name=$1 end=$((SECONDS + ${2:-10})) last="" now same=0
    while [ "$SECONDS" -le "$end" ]; do
        now=$(import -display "${display[$name]}" -window root rgb:- | md5sum)
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 3 ] && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.2
    done
}

# ---- input and pictures ----

click() { # name x y
    DISPLAY=${display[$1]} xdotool mousemove "$2" "$3" click 1
    settle "$1"
}
keys() { # name key...
    local name=$1
    shift
    DISPLAY=${display[$name]} xdotool key "$@"
}
typetext() { # name text
    DISPLAY=${display[$1]} xdotool type -- "$2"
    settle "$1"
}
shot() { # name what
    step=$((step + 1))
    import -display "${display[$1]}" -window root "$out/$(printf %02d $step)-$1-$2.png"
}
both() { # command args... (the copy's name is put first)
    local name
    for name in "${names[@]}"; do "$1" "$name" "${@:2}"; done
}

# ---- the run ----

n=${MT_DISPLAY:-91}
for name in "${names[@]}"; do
    n=$(free_display "$n")
    start_server "$name" "$n"
    n=$((n + 1))
done
both start_copy

# The player setup window (from the first start's offer or New player): the name and the team,
# then OK.
set_up_player() { # name player
    local name=$1 player=$2
    click "$name" 305 162 # the name's box
    keys "$name" $(printf 'BackSpace %.0s' $(seq 10))
    typetext "$name" "$player"
    click "$name" 160 111 # the team row
    click "$name" 305 162
    keys "$name" $(printf 'BackSpace %.0s' $(seq 8))
    typetext "$name" "$player's team"
    settle "$name"
    shot "$name" player
    click "$name" 521 370 # OK
}
# The first start offers to make a player; a second one through New player.
for i in 0 1; do
    name=${names[$i]}
    waitlog "$name" 30 "Exited state_titlescreen::init()..."
    settle "$name"
    shot "$name" welcome
    click "$name" 326 353 # Create player
    set_up_player "$name" "${players[$i]}"
    click "$name" 680 240 # New player
    set_up_player "$name" "${seconds[$i]}"
    shot "$name" title
done

# Multiplayer, the loopback connection, then host or join.
both click 680 144
both click 400 266
shot HOST connection
click HOST 450 397
shot HOST sessions
click HOST 429 425 # Host
shot HOST hostdialog
click HOST 425 361
waitlog HOST 30 "state_titlescreen::gototeamconfig"
settle HOST
shot HOST teamconfig
click JOIN 450 397
shot JOIN sessions
click JOIN 357 217 # the first session
click JOIN 325 425 # Join
waitlog JOIN 30 "state_titlescreen::gototeamconfig"
waitlog HOST 30 "Computer \"JOIN\" joined!"
settle JOIN
shot JOIN teamconfig

# Each a team of its own (New team for the first player, Create). The host's second player gets
# a grid of their own in it (the player, the team's row, Add grid); the joiner's joins the first
# player's grid (the player, the grid's row, Add player), below the host's team of five rows.
for i in 0 1; do
    name=${names[$i]}
    click "$name" 648 360
    shot "$name" newteam
    click "$name" 409 321
    waitlog "$name" 30 "Player \"${players[$i]}\" added to team"
done
click HOST 648 235
click HOST 150 78
click HOST 92 360 # Add grid
waitlog JOIN 30 "Player \"${seconds[0]}\" added to team"
click JOIN 648 235
click JOIN 150 198
click JOIN 92 360 # Add player
for name in "${names[@]}"; do
    waitlog "$name" 30 "Player \"${seconds[1]}\" added to team"
    settle "$name"
    shot "$name" teams
done

# A line of chat from each, seen by the other.
for i in 0 1; do
    name=${names[$i]}
    click "$name" 308 572
    typetext "$name" "Hello from ${players[$i]}"
    keys "$name" Return
done
waitlog HOST 30 "chat from JOIN: Hello from ${players[1]}"
waitlog JOIN 30 "chat from HOST: Hello from ${players[0]}"
both settle
both shot chat

# Ready; once both are, the host counts down from ten and both start the game.
click HOST 700 528
settle HOST
shot HOST ready
click JOIN 700 528
both settle 3
both shot countdown
both waitlog 60 "state_game::init():  Entered..."
both settle 5
both shot game

# A little play on each: moves, turns and drops with the first player's keys.
for name in "${names[@]}"; do
    for k in Left Left Control_R Down Right Right Right Control_R Down Down Left Down; do
        keys "$name" "$k"
    done
done
sleep 2
both shot playing

# The menu (Escape), Quit game, and the results once the other's statistics are in.
both keys Escape
both settle 5
both shot menu
both click 400 356
for i in 0 1; do
    name=${names[$i]}
    waitlog "$name" 60 "state_closure::init():  Entered..."
    for player in "${players[1 - i]}" "${seconds[1 - i]}"; do
        waitlog "$name" 60 "the statistics of \"$player\" came in."
    done
done
both settle 5
both shot results

# A line of chat on the results, then Exit on both.
click JOIN 288 568
typetext JOIN "Well played"
keys JOIN Return
waitlog HOST 30 "typeid(message): net_message_chat" 2 # the first was on the team setup
both settle
both shot resultschat
both click 680 568
for name in "${names[@]}"; do
    wait "${pid[$name]}" || fail "$name ended with $?"
    pid[$name]=
done
echo "done: the pictures are in $out"

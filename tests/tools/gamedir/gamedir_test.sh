#!/usr/bin/env bash
# The game folder: where it is, and what a refresh from the shipped data changes in it.
# Usage: gamedir_test.sh PATH/TO/tools/gamedir.sh
set -u
. "$1"
work=$(mktemp -d "${TMPDIR:-/tmp}/mt-gamedir-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() { # what, then a command that must succeed
  local what=$1; shift
  if ! "$@"; then echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
same() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }

# Where the folder is.
check "the variable names the folder" \
  [ "$(MARBLETIDE_GAME_DIR="$work/my game" XDG_DATA_HOME=/x mt_game_dir)" = "$work/my game" ]
check "under the XDG data home" [ "$(MARBLETIDE_GAME_DIR='' XDG_DATA_HOME=/data mt_game_dir)" = /data/marbletide ]
check "a relative XDG data home is ignored" \
  [ "$(MARBLETIDE_GAME_DIR='' XDG_DATA_HOME=rel HOME=/home/ada mt_game_dir)" = /home/ada/.local/share/marbletide ]
check "the default" [ "$(unset MARBLETIDE_GAME_DIR XDG_DATA_HOME; HOME=/home/ada mt_game_dir)" = /home/ada/.local/share/marbletide ]

build=$work/build/game
game="$work/game folder"
mkdir -p "$build"
echo title1 >"$build/title.brx"
echo level1 >"$build/exit.med"
echo rules1 >"$build/easy.rul"
echo old >"$build/gone.med"
echo theirs >"$build/gone2.med"
: >"$build/.stamp"
# A game run in the build's folder leaves a log there, newer than what the tool made.
touch -d '1 minute ago' "$build"/*
echo log >"$build/OPAL.LOG"

out=$(mt_refresh_game_dir "$build" "$game" 2>&1)
check "the first refresh copies everything shipped" same "$game/title.brx" title1
check "dot files are not shipped" [ ! -e "$game/.stamp" ]
check "nor what is newer than the tool's stamp" [ ! -e "$game/OPAL.LOG" ]
rm "$build/OPAL.LOG"
check "it says what it did" [ "$out" = "game folder $game: 5 file(s) updated" ]

# The player's own files, a changed shipped file, and the shipped data moving on.
echo ada >"$game/P00001.PLR"
echo mine >"$game/mine.med"
echo edited >"$game/exit.med"
echo changed >"$game/gone2.med"
echo title2 >"$build/title.brx"
echo level2 >"$build/exit.med"
rm "$build/gone.med" "$build/gone2.med"
echo new >"$build/new.rul"
touch "$build/.stamp"
out=$(mt_refresh_game_dir "$build" "$game" 2>&1)
check "a player file stays" same "$game/P00001.PLR" ada
check "a custom level stays" same "$game/mine.med" mine
check "a shipped file is updated" same "$game/title.brx" title2
check "a shipped file the player changed is kept" same "$game/exit.med" edited
check "and said so" grep -q "keeping your exit.med" <<<"$out"
check "a file no longer shipped goes" [ ! -e "$game/gone.med" ]
check "unless the player changed it" same "$game/gone2.med" changed
check "a newly shipped file comes" same "$game/new.rul" new
check "unchanged files are not copied again" grep -q "2 file(s) updated, 1 of yours kept" <<<"$out"

# ./play runs it with errexit: files kept and skipped are no error there.
check "a refresh under errexit succeeds" bash -euo pipefail -c ". '$1'; mt_refresh_game_dir '$build' '$game' >/dev/null 2>&1"

# A file of the player's that only differs in letter case from a shipped one is the player's.
echo yours >"$game/NEXT.MED"
echo shipped >"$build/next.med"
touch "$build/.stamp"
mt_refresh_game_dir "$build" "$game" >/dev/null 2>&1
check "a player's file in another letter case is kept" same "$game/NEXT.MED" yours
check "and not doubled" [ ! -e "$game/next.med" ]
# The build's own file in another letter case replaces what it shipped before.
mv "$build/easy.rul" "$build/EASY.RUL"
echo rules2 >"$build/EASY.RUL"
touch "$build/.stamp"
mt_refresh_game_dir "$build" "$game" >/dev/null 2>&1
check "a renamed shipped file replaces the old name" same "$game/EASY.RUL" rules2
check "the old name goes" [ ! -e "$game/easy.rul" ]

# A refresh with nothing changed on either side says nothing and touches nothing.
echo kept >"$game/exit.med"
mt_refresh_game_dir "$build" "$game" >/dev/null 2>&1
stamp=$(stat -c '%.9Y %i' "$game/title.brx")
out=$(mt_refresh_game_dir "$build" "$game" 2>&1)
check "nothing changed: nothing said, not even of the file kept" [ -z "$out" ]
check "nothing changed: nothing copied" [ "$(stat -c '%.9Y %i' "$game/title.brx")" = "$stamp" ]
# The data made again alike: files newer, nothing to copy, nothing said.
touch "$build"/* && touch "$build/.stamp"
out=$(mt_refresh_game_dir "$build" "$game" 2>&1)
check "the same data made again copies nothing" [ "$(stat -c '%.9Y %i' "$game/title.brx")" = "$stamp" ]
check "and says only what it keeps" grep -q "0 file(s) updated, 2 of yours kept" <<<"$out"
# What changed since is seen: a copy deleted comes back, a copy changed in place (its time and
# size kept) is the player's, and a file the build made anew is copied.
rm "$game/title.brx"
mt_refresh_game_dir "$build" "$game" >/dev/null 2>&1
check "a copy deleted comes back" same "$game/title.brx" title2
touch -r "$game/EASY.RUL" "$work/when"
printf 'rulesX\n' >"$game/EASY.RUL"
touch -r "$work/when" "$game/EASY.RUL"
out=$(mt_refresh_game_dir "$build" "$game" 2>&1)
check "a copy changed with its time kept is the player's" grep -q "keeping your EASY.RUL" <<<"$out"
echo new2 >"$build/new.rul"
echo rules3 >"$build/EASY.RUL"
touch "$build/.stamp"
mt_refresh_game_dir "$build" "$game" >/dev/null 2>&1
check "a file made anew is shipped" same "$game/new.rul" new2
check "and the player's stay" same "$game/EASY.RUL" rulesX

# Nothing to ship: an error, and the folder as it was.
check "no shipped data is an error" bash -c ". '$1'; ! mt_refresh_game_dir '$work/none' '$game' 2>/dev/null"
check "the player's file is still there" same "$game/P00001.PLR" ada

[ "$failures" = 0 ] && echo "all game folder checks passed"
exit "$failures"

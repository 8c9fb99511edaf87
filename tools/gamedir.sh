# Sourced by ./play: the player's game folder, where the game runs.
#
#   mt_game_dir                      the folder: $MARBLETIDE_GAME_DIR, or
#                                    ${XDG_DATA_HOME:-~/.local/share}/marbletide
#   mt_refresh_game_dir FROM TO      copies the shipped data FROM (build/game) into TO
#
# The folder also holds what the player makes or adds (player files, custom worlds and levels),
# so a refresh only replaces files it shipped itself and that are still as it shipped them. It
# remembers those in TO/.shipped (a SHA-256 and a name a line). A file the player made or
# changed is kept, and one the shipped data no longer has goes only if it is unchanged. Names
# are compared in any letter case, as the game finds its files. The shipped data is what the
# authoring tool made: files no newer than FROM/.stamp (a log of a game run in FROM is not).

mt_game_dir() {
  if [ -n "${MARBLETIDE_GAME_DIR:-}" ]; then
    printf '%s\n' "$MARBLETIDE_GAME_DIR"
  elif [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME#/}" != "$XDG_DATA_HOME" ]; then
    printf '%s\n' "$XDG_DATA_HOME/marbletide"
  else
    printf '%s\n' "${HOME:?no home folder: set MARBLETIDE_GAME_DIR}/.local/share/marbletide"
  fi
}

# The hash a manifest holds for a name (exact spelling), or nothing.
mt__shipped_hash() { # manifest name
  [ -f "$1" ] || return 0
  awk -v n="$2" 'substr($0, 67) == n { print substr($0, 1, 64); exit }' "$1"
}

mt__hash() { sha256sum -- "$1" | cut -c1-64; }

# The file in the folder whose name matches in any letter case, or nothing.
mt__find_nocase() { # folder name
  find "$1" -maxdepth 1 -type f -iname "$2" -print -quit 2>/dev/null
}

mt_refresh_game_dir() { # from to
  local from=$1 to=$2 old new name folder src dst want have kept=0 copied=0
  [ -d "$from" ] || { echo "error: no shipped data in $from" >&2; return 1; }
  mkdir -p "$to" || return 1
  old=$to/.shipped
  new=$(mktemp "$to/.shipped.XXXXXX") || return 1
  while IFS= read -r -d '' src; do
    name=${src#"$from"/}
    case $name in .* | */.*) continue ;; esac
    folder=$to
    case $name in */*) folder=$to/${name%/*} ;; esac
    mkdir -p "$folder"
    want=$(mt__hash "$src")
    dst=$(mt__find_nocase "$folder" "${name##*/}")
    if [ -n "$dst" ]; then
      have=$(mt__hash "$dst")
      if [ "$have" != "$want" ] && [ "$have" != "$(mt__shipped_hash "$old" "${dst#"$to"/}")" ]; then
        echo "keeping your ${dst#"$to"/} (not the one this build ships)" >&2
        kept=$((kept + 1))
        continue
      fi
      [ "$dst" != "$to/$name" ] && rm -f -- "$dst"
    fi
    if [ "$(mt__hash "$to/$name" 2>/dev/null)" != "$want" ]; then
      cp -- "$src" "$to/$name.new.$$" && mv -f -- "$to/$name.new.$$" "$to/$name" || { rm -f "$new"; return 1; }
      copied=$((copied + 1))
    fi
    printf '%s  %s\n' "$want" "$name" >>"$new"
  done < <(if [ -f "$from/.stamp" ]; then find "$from" -type f ! -newer "$from/.stamp" -print0
           else find "$from" -type f -print0; fi | sort -z)
  # Shipped before, shipped no more: gone, unless the player changed it.
  if [ -f "$old" ]; then
    while IFS= read -r line; do
      name=${line:66}
      awk -v n="$name" 'substr($0, 67) == n { found = 1 } END { exit !found }' "$new" && continue
      [ -f "$to/$name" ] && [ "$(mt__hash "$to/$name")" = "${line:0:64}" ] && rm -f -- "$to/$name"
    done <"$old"
  fi
  mv -f -- "$new" "$old"
  if [ "$kept" -gt 0 ]; then
    echo "game folder $to: $copied file(s) updated, $kept of yours kept"
  else
    echo "game folder $to: $copied file(s) updated"
  fi
}

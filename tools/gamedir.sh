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
#
# A refresh notes in TO/.refreshed how the shipped files and their copies in TO stood when it
# was done (size, times and inode of each). While that still holds, nothing has changed on
# either side and the next refresh does nothing, without reading a file. Starting a process
# costs more than reading most files, so a refresh runs a few for all files, not a few for each.
# It says what it did, and nothing when it did nothing.

mt_game_dir() {
  if [ -n "${MARBLETIDE_GAME_DIR:-}" ]; then
    printf '%s\n' "$MARBLETIDE_GAME_DIR"
  elif [ -n "${XDG_DATA_HOME:-}" ] && [ "${XDG_DATA_HOME#/}" != "$XDG_DATA_HOME" ]; then
    printf '%s\n' "$XDG_DATA_HOME/marbletide"
  else
    printf '%s\n' "${HOME:?no home folder: set MARBLETIDE_GAME_DIR}/.local/share/marbletide"
  fi
}

# The shipped files of FROM, relative, NUL-separated and sorted (dot files included).
mt__shipped_files() { # from
  if [ -f "$1/.stamp" ]; then find "$1" -type f ! -newer "$1/.stamp" -printf '%P\0'
  else find "$1" -type f -printf '%P\0'; fi | sort -z
}

# How the shipped files and their copies stand: a line for each with its size, times and inode.
mt__refresh_state() { # from to
  local from=$1 to=$2 name copies=("$2/.shipped")
  printf 'from %s\n' "$from"
  if [ -f "$from/.stamp" ]; then
    find "$from" -type f ! -newer "$from/.stamp" -printf '%P %s %T@ %C@ %i\n'
  else
    find "$from" -type f -printf '%P %s %T@ %C@ %i\n'
  fi
  while IFS= read -r -d '' name; do copies+=("$to/$name"); done < <(mt__shipped_files "$from")
  stat -c '%n %s %.9Y %.9Z %i' -- "${copies[@]}" 2>/dev/null || true
}

# Reads "HASH  NAME" records (NUL-separated, as sha256sum -z writes them) into the array named.
mt__read_hashes() { # array, then sha256sum's output on stdin
  local -n into=$1
  local record
  while IFS= read -r -d '' record; do
    if [ ${#record} -gt 66 ]; then into[${record:66}]=${record:0:64}; fi
  done
}

# The key a name is found by in the folder: its own folders, then its name in lower case.
mt__nocase_key() { # name, into the variable named
  local -n out=$2
  local base=${1##*/}
  out=${1%"$base"}${base,,}
}

mt_refresh_game_dir() { # from to
  local from=$1 to=$2 state now seen='' name folder dst key line kept=0 copied=0 new
  [ -d "$from" ] || { echo "error: no shipped data in $from" >&2; return 1; }
  [ -d "$to" ] || mkdir -p "$to" || return 1
  state=$to/.refreshed
  now=$(mt__refresh_state "$from" "$to")
  if [ -f "$state" ]; then IFS= read -r -d '' seen <"$state" || true; fi
  [ "$seen" = "$now"$'\n' ] && return 0

  local names=() copies=() gone=()
  local -A want=() have=() old=() index=() shipping=() goneat=()
  while IFS= read -r -d '' name; do
    case $name in .* | */.*) continue ;; esac
    names+=("$name")
  done < <(mt__shipped_files "$from")
  if [ ${#names[@]} -gt 0 ]; then mt__read_hashes want < <(cd "$from" && sha256sum -z -- "${names[@]}"); fi
  # The folder's files by their keys, the first found of each, and the hashes of those the
  # shipped names find.
  while IFS= read -r -d '' name; do
    mt__nocase_key "$name" key
    [ -n "${index[$key]:-}" ] || index[$key]=$name
  done < <(find "$to" -type f -printf '%P\0' 2>/dev/null)
  for name in "${names[@]}"; do
    mt__nocase_key "$name" key
    [ -z "${index[$key]:-}" ] || copies+=("${index[$key]}")
  done
  if [ ${#copies[@]} -gt 0 ]; then mt__read_hashes have < <(cd "$to" && sha256sum -z -- "${copies[@]}"); fi
  if [ -f "$to/.shipped" ]; then
    while IFS= read -r line; do
      if [ ${#line} -gt 66 ]; then old[${line:66}]=${line:0:64}; fi
    done <"$to/.shipped"
  fi

  new=$to/.shipped.new.$$
  : >"$new" || return 1
  for name in "${names[@]}"; do
    folder=$to
    case $name in */*) folder=$to/${name%/*} ;; esac
    [ -d "$folder" ] || mkdir -p "$folder" || { rm -f "$new"; return 1; }
    mt__nocase_key "$name" key
    dst=${index[$key]:-}
    if [ -n "$dst" ]; then
      if [ "${have[$dst]:-}" != "${want[$name]:-}" ] && [ "${have[$dst]:-}" != "${old[$dst]:-}" ]; then
        echo "keeping your $dst (not the one this build ships)" >&2
        kept=$((kept + 1))
        continue
      fi
      [ "$dst" = "$name" ] || rm -f -- "$to/$dst"
    fi
    if [ "$dst" != "$name" ] || [ "${have[$dst]:-}" != "${want[$name]:-}" ]; then
      cp -- "$from/$name" "$to/$name.new.$$" && mv -f -- "$to/$name.new.$$" "$to/$name" || { rm -f "$new"; return 1; }
      copied=$((copied + 1))
    fi
    shipping[$name]=1
    printf '%s  %s\n' "${want[$name]:-}" "$name" >>"$new"
  done
  # Shipped before, shipped no more: gone, unless the player changed it.
  for name in "${!old[@]}"; do
    [ -n "${shipping[$name]:-}" ] || [ ! -f "$to/$name" ] || gone+=("$name")
  done
  if [ ${#gone[@]} -gt 0 ]; then
    mt__read_hashes goneat < <(cd "$to" && sha256sum -z -- "${gone[@]}")
    for name in "${gone[@]}"; do
      [ "${goneat[$name]:-}" != "${old[$name]}" ] || rm -f -- "$to/$name"
    done
  fi
  mv -f -- "$new" "$to/.shipped"
  if [ "$kept" -gt 0 ]; then
    echo "game folder $to: $copied file(s) updated, $kept of yours kept"
  elif [ "$copied" -gt 0 ]; then
    echo "game folder $to: $copied file(s) updated"
  fi
  printf '%s\n' "$(mt__refresh_state "$from" "$to")" >"$state"
}

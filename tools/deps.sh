# Sourced by ./play and ./test: installs what the build needs when it is missing.
# Usage: mt_need_packages pkg...   (Debian package names; checks first, apt-get update once)
# mt_installed is 1 once it has installed something.

mt_apt_updated=0
mt_installed=0
mt_sudo() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null 2>&1; then sudo "$@"; else
    echo "error: need root (or sudo) to install: $*" >&2; return 1; fi
}
mt_need_packages() {
  local missing=() p status
  local -A installed=()
  # One query for all of them: starting a process costs more than the query.
  while IFS=' ' read -r p status; do
    [ "$status" = "install ok installed" ] && installed[$p]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null || true)
  for p in "$@"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "error: missing packages (${missing[*]}) and no apt-get to install them" >&2; return 1
  fi
  echo "installing: ${missing[*]}"
  if [ $mt_apt_updated = 0 ]; then
    mt_sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
    mt_apt_updated=1
  fi
  mt_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
  mt_installed=1
}

# What building the program and its data needs (lame encodes the music, espeak-ng speaks the
# voice cues; the data build goes on without either, with no music or with tonal cues; lld
# links faster, and the build uses the default linker without it).
MT_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev fonts-dejavu-core
                   libgtest-dev libgmock-dev libbenchmark-dev lame espeak-ng lld)
# What the test passes need on top: clang's libFuzzer, tools the tests drive.
MT_TEST_PACKAGES=(clang libclang-rt-14-dev python3 sox lame)

mt_jobs() { nproc 2>/dev/null || echo 2; }

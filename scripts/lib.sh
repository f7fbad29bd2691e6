# Shared by the scripts that build Korvalt (sourced, from the repository's top):
# the cap on build jobs and a build that is quiet unless it fails.

# The processors, at most 8 (each compile of the tests takes some hundreds of MB),
# or KORVALT_JOBS where it is set, as on a machine shared with other work.
build_jobs() {
  local jobs
  jobs=$(nproc)
  echo "${KORVALT_JOBS:-$(( jobs > 8 ? 8 : jobs ))}"
}

# quiet_build NAME DIR [CONFIGURE OPTION...] [-- BUILD OPTION...]
# Configures DIR from the repository (Ninja) with the options and builds it,
# keeping cmake's and the compiler's lines in DIR/build.log; shows them, says
# which build failed and returns 1 only when one of the two steps fails.
quiet_build() {
  local name=$1 dir=$2
  shift 2
  local configure=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    configure+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  mkdir -p "$dir"
  local log=$dir/build.log
  if ! { cmake -S . -B "$dir" -G Ninja "${configure[@]}" &&
         cmake --build "$dir" -j "$(build_jobs)" "$@"; } >"$log" 2>&1; then
    cat "$log"
    echo "== $name: FAILED to build (log above, also in $log)"
    return 1
  fi
}

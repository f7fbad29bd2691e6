# Shared by bench/run and bench/profile (sourced, from the repository's top): builds
# the log maker and lays out one benchmark board per log kind and size.

bench_kinds=(sparse dense bursts long days)

# Builds build/bench/make_log and build/bench/bare_io from bench/.
build_bench_tools() {
  mkdir -p build/bench
  g++ -O2 -std=c++20 bench/make_log.cpp -o build/bench/make_log
  g++ -O2 -std=c++20 bench/bare_io.cpp -o build/bench/bare_io
}

# Prints the folder of the board for a log KIND of BYTES under build/bench-run,
# making its ACTIVITY.001 (unless the same log maker made it already) and a
# KORVALT.CFG of one node whose bulletin is BULL1.
prepare_board() {
  local kind=$1 bytes=$2
  local dir="build/bench-run/$kind-$bytes"
  local stamp
  stamp="$(sha1sum <bench/make_log.cpp | cut -d' ' -f1) $kind $bytes"
  mkdir -p "$dir"
  if [ ! -s "$dir/ACTIVITY.001" ] || [ "$(cat "$dir/made-by" 2>/dev/null)" != "$stamp" ]; then
    build/bench/make_log "$kind" "$bytes" >"$dir/ACTIVITY.001"
    echo "$stamp" >"$dir/made-by"
  fi
  printf 'BENCH BBS\r\n1\r\nACTIVITY.001\r\nBULL1\r\nN\r\n3\r\n1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n3\r\n2\r\n6\r\n4\r\n5\r\n7\r\n' \
    >"$dir/KORVALT.CFG"
  echo "$dir"
}

# The caller rows of the plain bulletin in a board's folder: its lines less the
# four of the head and the six of the totals block.
bulletin_rows() {
  local lines
  lines=$(wc -l <"$1/BULL1.BBS")
  echo $(( lines > 10 ? lines - 10 : 0 ))
}

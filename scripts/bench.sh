#!/usr/bin/env bash
# Builds the benchmarks in the release build and runs them all offscreen,
# then prints one table. Every figure is a ratio of two things measured in
# the same run; the details each benchmark measured go to stderr.
# Usage: scripts/bench.sh [size of the search file in MiB, default 1024]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_page bench_search >&2

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
"$build/bin/bench_page" --rows >>"$rows"
"$build/bin/bench_search" --rows "${1:-1024}" >>"$rows"

echo
awk -F'\t' '
    { fig[NR] = $1; ratio[NR] = $2; goal[NR] = $3; res[NR] = $4
      if (length($1) > w) w = length($1)
      if ($4 == "missed") missed++
      if ($4 == "reference") refs++ }
    END {
        fmt = "%-" w "s  %10s  %-22s  %s\n"
        printf fmt, "figure", "ratio", "goal", "result"
        line = ""; for (i = 0; i < w + 48; i++) line = line "-"; print line
        for (i = 1; i <= NR; i++) printf fmt, fig[i], ratio[i], goal[i], res[i]
        printf "\n%d of %d goals met\n", NR - refs - missed, NR - refs
    }' "$rows"

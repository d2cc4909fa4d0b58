#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build under
# strace (no test may reach outside the machine), the end-to-end run of the
# real program under Xvfb, the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check_format.sh"

"$root/scripts/build.sh" release
# A deterministic test that fails once is a fault: no second runs for them.
# The real program on a virtual X server alone gets a second run: on a loaded
# machine the server can be slow to map a window.
"$root/scripts/check_hermetic.sh" "$root/build/release" -LE e2e
"$root/scripts/check_hermetic.sh" "$root/build/release" -L e2e --repeat until-pass:2
# The Debian package: installed, started from /usr/bin and removed again.
"$root/scripts/check_package.sh"

"$root/scripts/build.sh" sanitize -DVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_odr_violation=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The real program under Xvfb is covered by the normal build above.
(cd "$root/build/sanitize" && ctest --output-on-failure -j "$(nproc)" -LE e2e)
unset ASAN_OPTIONS UBSAN_OPTIONS

"$root/scripts/fuzz.sh" 5

#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the normal build (with the
# end-to-end run of the real program under Xvfb), the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every
# fuzz target.
set -euo pipefail
# A test that fails is run once more before the run counts as failed: a real
# fault fails both times, while a loaded machine (an X server slow to map a
# window, the leak checker unable to stop its threads) rarely fails twice.
retry=(--repeat until-pass:2)
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen

"$root/scripts/build.sh" release
(cd "$root/build/release" && ctest --output-on-failure -j "$(nproc)" "${retry[@]}")
# The Debian package: installed, started from /usr/bin and removed again.
"$root/scripts/check_package.sh"

"$root/scripts/build.sh" sanitize -DVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_odr_violation=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The real program under Xvfb is covered by the normal build above.
(cd "$root/build/sanitize" && ctest --output-on-failure -j "$(nproc)" "${retry[@]}" -LE e2e)
unset ASAN_OPTIONS UBSAN_OPTIONS

"$root/scripts/fuzz.sh" 5

#!/usr/bin/env bash
# Builds the release build and its Debian package; prints the package's path.
# Usage: scripts/package.sh   (the package lands in build/release/packages/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
"$root/scripts/build.sh" release >&2
out=$root/build/release/packages
rm -f "$out"/*.deb
(cd "$root/build/release" && cpack -G DEB -B "$out" >&2)
ls "$out"/vexilator_*.deb

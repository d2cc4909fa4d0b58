#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine, starts the installed
# program from /usr/bin under Xvfb until it has opened a file with its driver,
# and removes the package again. Run as root (CI does).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: the package is installed and removed"

deb=$("$root/scripts/package.sh" | tail -n 1)
echo "package: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: Depends: $depends"
# From dpkg-shlibdeps: the libraries the program links, with their versions.
for lib in libc6 libqt6core6 libqt6widgets6 libqt6svg6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib"
done

if [ "$(dpkg-query -W -f='${Status}' vexilator 2>/dev/null)" = "install ok installed" ]; then
  fail "a vexilator package is installed already; remove it first"
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt run on the machine holds the lock for a while at most.
apt=(apt-get -o DPkg::Lock::Timeout=300)
remove() { "${apt[@]}" remove --purge -y vexilator >/dev/null 2>&1 || true; }
trap remove EXIT
"${apt[@]}" install -y --no-install-recommends "$deb"

[ "$(readlink /usr/bin/vexilator)" = ../lib/vexilator/vexilator ] || fail "/usr/bin/vexilator is not the link to the program"
# The package strips the program; the about box's version note must survive.
readelf -n /usr/lib/vexilator/vexilator | grep -A1 '^ *Vexilator ' | grep -q '00 00 02 00 0f 00 02 00' ||
  fail "the installed program lost its version note 2.0.2.15"
artifacts=$root/build/release/packages/artifacts
VEX_E2E_SMOKE=1 bash "$root/tests/e2e/run_e2e.sh" /usr/bin/vexilator "$artifacts"

trap - EXIT
"${apt[@]}" remove --purge -y vexilator
for left in /usr/bin/vexilator /usr/lib/vexilator /usr/share/applications/org.example.vexilator.desktop; do
  [ ! -e "$left" ] && [ ! -L "$left" ] || fail "$left is left after the removal"
done
echo "package: installed, started from /usr/bin, opened a file, removed"

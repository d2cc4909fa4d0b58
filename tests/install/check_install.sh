#!/usr/bin/env bash
# A staged install (DESTDIR) of a build: every file in its place and nothing
# else, the program reached through a relative link with its driver and help
# beside it, icons at their sizes, and the desktop entry and the AppStream
# file accepted by their validators.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}
id=org.example.vexilator
stage=$(mktemp -d "${TMPDIR:-/tmp}/vex-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /opt/vx >/dev/null
root=$stage/opt/vx

sizes=(16 22 24 32 48 64 128 256)
expected=(bin/vexilator
          lib/vexilator/vexilator lib/vexilator/libqvru100.so lib/vexilator/Help/help.html
          share/applications/$id.desktop share/metainfo/$id.metainfo.xml
          share/icons/hicolor/scalable/apps/$id.svg)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/$id.png"); done
actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$want" ] || fail "installed files differ from the expected ones:
$(diff <(echo "$want") <(echo "$actual") || true)"

link=$root/bin/vexilator
[ -L "$link" ] || fail "bin/vexilator is not a link"
[ "$(readlink "$link")" = ../lib/vexilator/vexilator ] || fail "bin/vexilator points to $(readlink "$link")"
[ "$(realpath "$link")" = "$(realpath "$root/lib/vexilator/vexilator")" ] || fail "bin/vexilator does not reach the program"
[ -x "$root/lib/vexilator/vexilator" ] || fail "the program is not executable"
cmp -s "$build/bin/libqvru100.so" "$root/lib/vexilator/libqvru100.so" || fail "the driver differs from the built one"

for s in "${sizes[@]}"; do
  png=$root/share/icons/hicolor/${s}x${s}/apps/$id.png
  file -b "$png" | grep -q "^PNG image data, $s x $s, 8-bit/color RGBA" || fail "$png: $(file -b "$png")"
done

entry=$root/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qx 'Exec=vexilator' "$entry" || fail "the entry does not start the linked program"
grep -qx "Icon=$id" "$entry" || fail "the entry names another icon"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "appstreamcli rejects the metainfo file"
grep -q '<release version="2.0.2.15"' "$root/share/metainfo/$id.metainfo.xml" || fail "the metainfo file lacks release 2.0.2.15"
echo "install: staged install under /opt/vx is complete and valid"

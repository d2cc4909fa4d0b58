#!/usr/bin/env bash
# Runs the test suite under strace and fails when a test reaches outside the
# machine: a connection or datagram to any address but loopback, a name
# lookup (port 53, the system resolver's socket) or a query of the print
# service (port 631, its socket). The name service cache's socket is allowed:
# Qt asks it for the user's home folder. Where network namespaces are
# available, the same tests then run again with nothing but loopback.
# Usage: scripts/check_hermetic.sh [build folder, default build/release] [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
shift || true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
strace -f -qq -e trace=connect,sendto,sendmsg -e signal=none -o "$work/trace" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?

# Every socket address strace shows, one a line, with the call it came from.
grep -oE '(connect|sendto|sendmsg)\(.*\{sa_family=AF_(INET6?|UNIX)[^}]*\}' "$work/trace" \
  | sed -E 's/^(connect|sendto|sendmsg)\([0-9]+, (\{msg_name=)?/\1 /' | sort | uniq -c >"$work/addresses" || true

bad=$(awk '
  /sun_path=/ {
    if ($0 ~ /systemd\/resolve|cups/) print
    next
  }
  {
    port = $0; sub(/.*htons\(/, "", port); sub(/\).*/, "", port)
    if (port == 53 || port == 631) { print; next }
    if ($0 ~ /AF_INET6/) {
      addr = $0; sub(/.*inet_pton\(AF_INET6, "/, "", addr); sub(/".*/, "", addr)
      if (addr != "::1" && addr !~ /^::ffff:127\./) print
    } else {
      addr = $0; sub(/.*inet_addr\("/, "", addr); sub(/".*/, "", addr)
      if (addr !~ /^127\./) print
    }
  }' "$work/addresses")

if [ -n "$bad" ]; then
  echo "tests reached outside the machine (count, call, address):" >&2
  echo "$bad" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the suite failed under strace" >&2
  exit "$status"
fi
if unshare -n true 2>/dev/null && command -v ip >/dev/null; then
  unshare -n sh -c 'ip link set lo up && exec ctest --test-dir "$0" --output-on-failure -j "$(nproc)" "$@"' \
    "$build" "$@" >"$work/isolated.log" 2>&1 || {
    cat "$work/isolated.log" >&2
    echo "the suite failed with only loopback" >&2
    exit 1
  }
  echo "with only loopback: $(grep -E 'tests passed' "$work/isolated.log")"
else
  echo "no network namespace here: the run with only loopback is skipped"
fi
echo "hermetic: $(awk '{n += $1} END {print n + 0}' "$work/addresses") socket calls, all to loopback or local sockets"

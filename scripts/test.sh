#!/usr/bin/env bash
# Sets up, builds and runs every test (window tests run offscreen, no display needed), on both
# backends: the tests labelled "file" on database files, those labelled "server" on a throw-away
# PostgreSQL server that this script starts for the run and stops afterwards, whatever the outcome.
# A server that cannot start fails the run: the server tests are never left out silently.
# Arguments go to ctest (e.g. -L file, -R Startup). QV_TEST_PG_PORT changes the port (55432).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

root="$(pwd)"
port="${QV_TEST_PG_PORT:-55432}"
conf="$root/build/pgtest.conf"

# As root, server.sh runs the server as the user quorvia-pg, which must be able to enter the folder
# that holds its data. A clone under a folder closed to others (/root) cannot hold it: the data then
# goes to a folder of its own under /var/tmp, named after this clone so that clones do not meet.
reachable() {
  [ "$(id -u)" -ne 0 ] && return 0
  if id quorvia-pg >/dev/null 2>&1; then
    runuser -u quorvia-pg -- test -x "$1"
    return
  fi
  # The user is made by server.sh and belongs to no group of these folders: it needs the
  # others' search right on every folder on the way.
  local d="$1"
  while [ "$d" != / ]; do
    [ -n "$(find "$d" -maxdepth 0 -perm -o+x)" ] || return 1
    d="$(dirname "$d")"
  done
}
pgdir="$root/build/pgtest"
if ! reachable "$root/build"; then
  pgdir="/var/tmp/quorvia-pgtest-$(printf '%s' "$root" | sha1sum | cut -c1-12)"
  echo "test.sh: the server's user cannot reach $root/build; its data goes to $pgdir"
fi

stop_server() { bash scripts/server.sh stop "$pgdir" >/dev/null 2>&1 || true; }
# A fresh server each run: whatever an earlier, interrupted run left is stopped and removed.
stop_server
rm -rf "$pgdir"
trap stop_server EXIT
trap "exit 130" INT TERM

# The lines hold the generated password: the file is owner-only from its first byte.
rm -f "$conf"
( umask 077; bash scripts/server.sh --port "$port" --createdb "$pgdir" >"$conf" ) || {
  echo "test.sh: the test server did not start (see above and $pgdir/server.log); the server tests cannot run." >&2
  exit 1
}
grep -q '^backend=postgresql$' "$conf" || { echo "test.sh: server.sh printed no [database] lines" >&2; exit 1; }
export QV_TEST_SERVER="$conf"

ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"

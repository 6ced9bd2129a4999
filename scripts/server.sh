#!/usr/bin/env bash
# A local PostgreSQL server for trying the program with a server, and for the tests.
#
#   bash scripts/server.sh [--port N] [--createdb] [DIR]   set up (the first time) and start; prints the
#                                                          [database] lines to put into quorvia.conf
#   bash scripts/server.sh stop [DIR]                      stop it
#
# DIR (default build/pgdata) holds the server's data (DIR/data), its socket (DIR/run), its log
# (DIR/server.log) and the generated password of the database user (DIR/password, owner-only). The
# server listens on 127.0.0.1 only. Run as root, the server runs as the system user "quorvia-pg"
# (created when missing), never as root. --createdb lets the database user create databases (what the
# tests need; a shop's user does not). The port is 5432 unless --port or QV_PG_PORT says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

action=start
port="${QV_PG_PORT:-5432}"
createdb=no
dir=""
while [ $# -gt 0 ]; do
  case "$1" in
    stop) action=stop ;;
    --port) port="$2"; shift ;;
    --port=*) port="${1#--port=}" ;;
    --createdb) createdb=yes ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "server.sh: unknown option $1" >&2; exit 2 ;;
    *) dir="$1" ;;
  esac
  shift
done
dir="${dir:-build/pgdata}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "server.sh: PostgreSQL is not installed (bash scripts/setup.sh installs it)." >&2
  exit 1
fi

# Everything the server does runs as this user.
if [ "$(id -u)" -eq 0 ]; then
  pguser=quorvia-pg
  if ! id "$pguser" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$pguser"
  fi
  chown "$pguser" "$dir"
  chmod 0700 "$dir"
  as_pg() { runuser -u "$pguser" -- "$@"; }
  if ! as_pg test -w "$dir"; then
    echo "server.sh: the user $pguser cannot reach $dir (a folder above it is closed to other users); give another DIR, e.g. /var/tmp/quorvia-pg" >&2
    exit 1
  fi
else
  pguser="$(id -un)"
  chmod 0700 "$dir"
  as_pg() { "$@"; }
fi

data="$dir/data"
sock="$dir/run"
log="$dir/server.log"

running() { [ -f "$data/postmaster.pid" ] && as_pg "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1; }

if [ "$action" = stop ]; then
  if running; then as_pg "$bindir/pg_ctl" -D "$data" -m fast -w stop >/dev/null; echo "server stopped ($dir)"; else echo "no server running in $dir"; fi
  exit 0
fi

if [ ! -f "$data/PG_VERSION" ]; then
  as_pg mkdir -p "$data" "$sock"
  # The C collation: text orders and compares byte for byte, as in the database file.
  as_pg "$bindir/initdb" -D "$data" --encoding=UTF8 --locale=C --auth-local=peer --auth-host=scram-sha-256 >"$dir/initdb.log" 2>&1 ||
    { echo "server.sh: initdb failed, see $dir/initdb.log" >&2; exit 1; }
fi
as_pg mkdir -p "$sock"

if running; then
  port="$(sed -n 4p "$data/postmaster.pid")"
else
  as_pg "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$sock" start >/dev/null ||
    { echo "server.sh: the server did not start (port $port in use?), see $log" >&2; tail -5 "$log" >&2 || true; exit 1; }
fi

# The database user's password: made once, kept owner-only, never on a command line.
pwfile="$dir/password"
if [ ! -s "$pwfile" ]; then
  umask 077
  head -c 18 /dev/urandom | base64 | tr '+/' 'xy' >"$pwfile"
fi
password="$(cat "$pwfile")"

psql_pg() { as_pg "$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$sock" -p "$port" -d postgres "$@"; }
# SQL goes through standard input so that the password never shows in a process list.
{
  # (base64 letters and digits only: safe inside the quotes)
  echo "select set_config('qv.pw', '$password', false);"
  cat <<'SQL'
do $$
begin
  if not exists (select from pg_roles where rolname = 'quorvia') then
    execute format('create role quorvia login password %L', current_setting('qv.pw'));
  else
    execute format('alter role quorvia login password %L', current_setting('qv.pw'));
  end if;
end $$;
SQL
  if [ "$createdb" = yes ]; then echo "alter role quorvia createdb;"; fi
} | psql_pg -f - >/dev/null
if [ "$(psql_pg -tA -c "select count(*) from pg_database where datname='quorvia'")" = 0 ]; then
  psql_pg -c "create database quorvia owner quorvia template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'" >/dev/null
fi

cat <<EOF
[database]
backend=postgresql
host=127.0.0.1
port=$port
name=quorvia
user=quorvia
password=$password
sslmode=prefer

EOF

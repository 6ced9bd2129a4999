#!/usr/bin/env bash
# Installs the Debian package, starts the installed program under Xvfb with a fresh HOME, checks
# the login window and the database in the user's data folder, reinstalls, checks the database is
# unchanged, and removes the package. Needs root and apt; skipped (77) elsewhere or when a quorvia
# package is already installed on this machine.
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "not root: skipped"; exit 77; }
command -v apt-get >/dev/null || { echo "no apt: skipped"; exit 77; }
# One run at a time on a machine: two test runs must not install and remove the package under each other.
exec 9>/tmp/quorvia-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' quorvia 2>/dev/null | grep -q "install ok installed"; then
  echo "a quorvia package is already installed here: skipped"; exit 77
fi

WORK="$(mktemp -d)"
XPID=""
APP=""
cleanup() {
  [ -n "$APP" ] && kill "$APP" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' quorvia 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -qq quorvia >/dev/null 2>&1 || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >/dev/null)
DEB="$(ls "$WORK"/pkg/quorvia_*.deb)"
echo "package: $(basename "$DEB")"
dpkg-deb -f "$DEB" Depends | grep -q "libqt6widgets6" || { echo "Depends lacks the Qt libraries"; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$DEB" >/dev/null
for f in /usr/bin/quorvia /usr/share/applications/quorvia.desktop /usr/share/quorvia/readme.htm \
         /usr/share/icons/hicolor/48x48/apps/quorvia.png /usr/share/icons/hicolor/256x256/apps/quorvia.png; do
  [ -f "$f" ] || { echo "missing after install: $f"; exit 1; }
done
grep -q "^Name=Quorvia会员管理系统$" /usr/share/applications/quorvia.desktop

DISPLAY_NUMBER=$((70 + RANDOM % 20))
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
export DISPLAY=":$DISPLAY_NUMBER"
export HOME="$WORK/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME QT_QPA_PLATFORM
DB="$HOME/.local/share/Quorvia/data/member.zmd"

# Starts the installed program and waits for its login window; leaves it running in $APP.
start_and_see_login() {
  /usr/bin/quorvia >"$WORK/app.log" 2>&1 &
  APP=$!
  for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "欢迎使用Quorvia会员管理系统"; then return 0; fi
    kill -0 "$APP" 2>/dev/null || { echo "the program ended:"; cat "$WORK/app.log"; return 1; }
    sleep 0.2
  done
  echo "no login window after 20 s"; cat "$WORK/app.log"; return 1
}
stop_app() { kill "$APP" 2>/dev/null || true; wait "$APP" 2>/dev/null || true; APP=""; }

start_and_see_login
[ -s "$DB" ] || { echo "no database in the user's data folder"; exit 1; }
[ ! -e /usr/bin/data ] || { echo "the program wrote beside /usr/bin"; exit 1; }
stop_app
BEFORE="$(sha256sum "$DB")"

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --reinstall "$DEB" >/dev/null
[ "$(sha256sum "$DB")" = "$BEFORE" ] || { echo "reinstalling changed the database"; exit 1; }
start_and_see_login
stop_app
[ "$(sha256sum "$DB")" = "$BEFORE" ] || { echo "starting again changed the database"; exit 1; }

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -qq quorvia >/dev/null
[ ! -e /usr/bin/quorvia ] || { echo "still installed after remove"; exit 1; }
[ -s "$DB" ] || { echo "removing the package removed the data"; exit 1; }
echo "installed, started, reinstalled and removed; the data stayed"

#!/usr/bin/env bash
# Builds the Debian package build/quorvia_<version>_<arch>.deb (install it with
# `sudo apt install ./build/quorvia_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
(cd build && cpack -G DEB >/dev/null)
ls -1 build/quorvia_*.deb

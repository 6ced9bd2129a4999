#!/usr/bin/env bash
# Sets up, builds and starts the program. The database build/bin/data/member.zmd is created on
# the first start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/bin/quorvia "$@"

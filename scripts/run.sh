#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests nor the benchmarks), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
TARGETS=mirtavolia scripts/build.sh
exec "${BUILD_DIR:-build}/src/app/mirtavolia" "$@"

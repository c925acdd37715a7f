#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR overrides): everything, or only the targets
# TARGETS names (run.sh builds the program alone).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
# DEBUG_INFO=OFF leaves out the debug information (CI does: it is a third of the compile time);
# WERROR=ON makes every compiler warning an error (CI does); CHECK_HEADERS=ON also compiles
# every header alone (CI does; cmake/HeaderCheck.cmake).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMV_DEBUG_INFO="${DEBUG_INFO:-ON}" \
    -DMV_WERROR="${WERROR:-OFF}" -DMV_CHECK_HEADERS="${CHECK_HEADERS:-OFF}" "$@" >/dev/null
targets=()
for t in ${TARGETS:-}; do
  targets+=(--target "$t")
done
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"

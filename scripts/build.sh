#!/usr/bin/env bash
# Configures and builds konshu in ./build (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DKONSHU_WERROR=ON)
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer
# (use another BUILD_DIR, e.g. BUILD_DIR=build-asan).
[ "${SANITIZE:-}" = "1" ] && extra+=(-DKONSHU_SANITIZE=ON)
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

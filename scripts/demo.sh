#!/usr/bin/env bash
# Sets up, builds, writes the invented demo database and starts the editor on it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh demo
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRINKWRT_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target rinkwrt rinkwrt-demo >/dev/null
mkdir -p build/demo
build/rinkwrt-demo build/demo
exec build/rinkwrt build/demo

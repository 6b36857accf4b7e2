#!/usr/bin/env bash
# Sets up and cross-builds the Windows programs: build-windows/rinkwrt.exe,
# rinkwrt-csv.exe and rinkwrt-demo.exe, each one file that needs nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows
cmake -S . -B build-windows --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DRINKWRT_TESTS=OFF >/dev/null
cmake --build build-windows -j"$(nproc)" --target rinkwrt rinkwrt-csv rinkwrt-demo >/dev/null
ls -1 build-windows/rinkwrt.exe build-windows/rinkwrt-csv.exe build-windows/rinkwrt-demo.exe

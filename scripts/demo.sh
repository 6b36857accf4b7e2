#!/usr/bin/env bash
# Sets up, builds the three programs, writes the invented demo database (once:
# later runs keep it with your edits) and starts the editor on it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh demo
# One build directory for this script and scripts/test.sh. It is configured
# once; this script never changes its options, so that after the tests only
# what changed is rebuilt.
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINKWRT_TESTS=OFF >/dev/null
fi
cmake --build build -j"$(nproc)" --target rinkwrt rinkwrt-csv rinkwrt-demo rinkwrt_docs >/dev/null
if [ ! -e build/demo/ATT.DB ]; then
    build/rinkwrt-demo build/demo
fi
echo "The demo database is in build/demo; rinkwrt-csv and rinkwrt-demo are in build/ too."
exec build/rinkwrt build/demo

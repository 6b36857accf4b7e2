#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the style and lint checks.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/deps.sh test

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINKWRT_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== build and test with sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRINKWRT_SANITIZE=ON -DRINKWRT_TESTS=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

echo "== style"
sources=$(git ls-files '*.cpp' '*.h')
# shellcheck disable=SC2086
clang-format --dry-run -Werror $sources

echo "== lint"
lint_sources=$(git ls-files 'app/*.cpp' 'console/*.cpp' 'roster/*.cpp' 'screen/*.cpp' 'edit/*.cpp' 'tools/*.cpp')
# shellcheck disable=SC2086
lint_out=$(printf '%s\n' $lint_sources | xargs -P "$jobs" -n 4 clang-tidy -p build --quiet 2>&1 || true)
if grep -qE '(warning|error):' <<<"$lint_out"; then
    grep -E -A4 '(warning|error):' <<<"$lint_out"
    echo "lint: clang-tidy reported the findings above"
    exit 1
fi

echo "All tests and checks passed."

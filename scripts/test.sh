#!/usr/bin/env bash
# Sets up, builds and runs every test, in stages that fail fast: the style
# and lint checks first (seconds), then the native build with its unit and
# end-to-end suites, then the Windows build under wine, the static build,
# the release files, the README's commands on a fresh copy, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers for
# a short time.
#
#   scripts/test.sh          everything (the README's test command, and CI's)
#   scripts/test.sh quick    the first two stages, for everyday work
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
mode=${1:-full}
case $mode in
full | quick) ;;
*)
    echo "usage: scripts/test.sh [quick]" >&2
    exit 2
    ;;
esac

scripts/deps.sh test

# The project's own sources: git's list in a checkout, the source folders otherwise.
list_sources() {
    local dirs=$1
    shift
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files "$@"
    else
        # shellcheck disable=SC2086
        find $dirs \( -name '*.cpp' -o -name '*.h' \) | grep -E "$(printf '%s|' "$@" | sed 's/\*/.*/g; s/|$//')"
    fi
}

echo "== style"
sources=$(list_sources "app console cp437 terminal windows roster screen edit tools tests fuzz bench" '*.cpp' '*.h')
# shellcheck disable=SC2086
clang-format --dry-run -Werror $sources

# Both builds are configured before anything is built: the lint reads their
# compile commands. Every build here fails on a warning in the project's code
# (RINKWRT_WERROR); a developer's own build only shows them.
windows_build=()
if [ "$mode" = full ]; then
    windows_build=(-DRINKWRT_WINDOWS_BUILD="$PWD/build-windows-test")
    cmake -S . -B build-windows-test --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DRINKWRT_TESTS=ON -DRINKWRT_WERROR=ON >/dev/null
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRINKWRT_TESTS=ON -DRINKWRT_WERROR=ON \
    "${windows_build[@]}" >/dev/null

echo "== lint"
# Every folder, the tests, fuzzers and benchmarks included; what builds only
# for Windows is linted below with the cross build's commands.
windows_only='(/win32_[a-z_]*|_win32|/windows_[a-z_]*test|/console_driver)\.cpp$'
lint_sources=$(list_sources "app console cp437 terminal roster screen edit tools tests fuzz bench" \
    'app/*.cpp' 'console/*.cpp' 'cp437/*.cpp' 'terminal/*.cpp' 'roster/*.cpp' 'screen/*.cpp' \
    'edit/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'fuzz/*.cpp' 'bench/*.cpp' | grep -v -E "$windows_only")
if [ "$mode" = quick ]; then
    # The wine end-to-end tests have compile commands only beside a Windows build.
    lint_sources=$(grep -v '^tests/wine/' <<<"$lint_sources")
fi
# The lint is clang-tidy's checks: the compilers' warnings fail the builds
# below, and a gcc-only warning flag must not be an error for clang here.
# shellcheck disable=SC2086
lint_out=$(printf '%s\n' $lint_sources | xargs -P "$jobs" -n 4 clang-tidy -p build --quiet \
    --extra-arg=-Wno-error 2>&1 || true)
if [ "$mode" = full ]; then
    # The Windows sources, with the cross build's commands and the cross compiler's headers.
    windows_sources=$(list_sources "windows roster tests" 'windows/*.cpp' 'roster/*.cpp' 'tests/*.cpp' |
        grep -E "^windows/|$windows_only")
    gcc_include=$(x86_64-w64-mingw32-g++-posix -print-file-name=include)
    # shellcheck disable=SC2086
    lint_out+=$(printf '%s\n' $windows_sources | xargs -P "$jobs" -n 4 clang-tidy -p build-windows-test \
        --quiet --extra-arg=-Wno-error --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++ \
        --extra-arg=-isystem"$gcc_include/c++" --extra-arg=-isystem"$gcc_include/c++/x86_64-w64-mingw32" \
        --extra-arg=-isystem/usr/x86_64-w64-mingw32/include 2>&1 || true)
fi
if grep -qE '(warning|error):' <<<"$lint_out"; then
    grep -E -A4 '(warning|error):' <<<"$lint_out"
    echo "lint: clang-tidy reported the findings above"
    exit 1
fi

if [ "$mode" = quick ]; then
    echo "== build and test"
    cmake --build build -j"$jobs"
    ctest --test-dir build --output-on-failure -j"$jobs"
    echo "Quick checks passed (scripts/test.sh without quick runs everything)."
    exit 0
fi

echo "== POSIX-only compile"
# The sources that call the system, compiled with only the POSIX feature
# macros (g++ defines _GNU_SOURCE by itself), so that a call that exists only
# on Linux breaks here rather than on another system.
posix_sources=(terminal/*.cpp roster/posix_file_ops.cpp roster/file_names.cpp app/main.cpp)
# shellcheck disable=SC2046
printf '%s\n' "${posix_sources[@]}" | xargs -P "$jobs" -I{} g++ -std=c++20 -fsyntax-only \
    -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -D_XOPEN_SOURCE=700 \
    -include scripts/posix_only_prelude.h -I. $(pkg-config --cflags-only-I ncursesw) {}

echo "== Windows: cross build, and the unit tests under wine"
cmake --build build-windows-test -j"$jobs"
ctest --test-dir build-windows-test --output-on-failure

echo "== build and test (the Windows programs under wine in a terminal too)"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== the static build for the Linux archive, and the same tests on it"
cmake -S . -B build-linux -DCMAKE_BUILD_TYPE=Release -DRINKWRT_TESTS=ON -DRINKWRT_PORTABLE=ON \
    -DRINKWRT_WERROR=ON >/dev/null
cmake --build build-linux -j"$jobs"
ctest --test-dir build-linux --output-on-failure -j"$jobs"

echo "== release files, unpacked and run outside the tree"
scripts/release_test.sh

echo "== README commands on a fresh copy"
scripts/newcomer.sh

echo "== build and test with sanitizers"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRINKWRT_SANITIZE=ON -DRINKWRT_TESTS=ON \
    -DRINKWRT_WERROR=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

echo "== fuzz"
# Each fuzzer runs for a fixed time from its committed seeds and crash inputs;
# what it finds and any crash input go to a temporary directory, never into the tree.
fuzzers=(load_fuzzer sequence_fuzzer session_fuzzer journal_fuzzer csv_fuzzer lock_fuzzer)
fuzz_seconds=${FUZZ_SECONDS:-10}
if [ "${CI:-}" = true ]; then
    fuzz_seconds=60
fi
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRINKWRT_FUZZ=ON -DRINKWRT_TESTS=OFF -DRINKWRT_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${fuzzers[@]}"
fuzz_out=$(mktemp -d)
fuzz_pids=()
for fuzzer in "${fuzzers[@]}"; do
    mkdir -p "$fuzz_out/$fuzzer"
    inputs=("$fuzz_out/$fuzzer" "fuzz/corpus/$fuzzer")
    if [ -d "fuzz/regressions/$fuzzer" ]; then
        inputs+=("fuzz/regressions/$fuzzer")
    fi
    build-fuzz/$fuzzer -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$fuzz_out/$fuzzer-" "${inputs[@]}" >"$fuzz_out/$fuzzer.log" 2>&1 &
    fuzz_pids+=($!)
done
fuzz_failed=0
for i in "${!fuzz_pids[@]}"; do
    if ! wait "${fuzz_pids[$i]}"; then
        fuzzer=${fuzzers[$i]}
        tail -n 30 "$fuzz_out/$fuzzer.log"
        echo "fuzz: $fuzzer failed; its input is in $fuzz_out (add it to fuzz/regressions/$fuzzer/)"
        fuzz_failed=1
    fi
done
[ "$fuzz_failed" -eq 0 ] || exit 1
grep -h '^Done' "$fuzz_out"/*.log
rm -rf "$fuzz_out"

echo "All tests and checks passed."

#!/usr/bin/env bash
# A newcomer's run of every command in the README, on a fresh copy of the
# project in a temporary directory. The commands are read from the README's
# sh blocks, so that one added there is run here too. Run by scripts/test.sh,
# whose set-up it needs (the benchmark is built with the tests).
#
# What a script cannot do as a person would is done as near to it as it can:
# the editor (in the demo command too) needs an interactive terminal, so it is
# started without one and must get as far as printing its banner; the test
# command is the one running this; a placeholder for the user's own game is
# a demo database; and the package is checked with lintian, unpacked and run
# instead of being installed into this system.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$work/rinkwright
mkdir -p "$copy" "$work/home"
# The files of a fresh clone: git's list in a checkout, the tree without its builds otherwise.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$copy"
else
    tar --exclude='./build*' -cf - . | tar -xf - -C "$copy"
fi
export HOME=$work/home
log=$work/log

fail() {
    echo "newcomer: $1"
    [ -s "$log" ] && tail -n 40 "$log"
    exit 1
}

# The editor without a terminal: it starts, prints its banner and stops with exit status 1.
editor_starts() {
    local status=0
    "$@" </dev/null >"$log" 2>&1 || status=$?
    [ "$status" -eq 1 ] && grep -q '^Rinkwright v2.00' "$log"
}

check_package() {
    local deb
    deb=$(ls "$copy"/build/rinkwright_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || return 1
    lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >"$log" 2>&1 || return 1
    dpkg-deb -f "$deb" Depends | grep -q 'libncursesw6' || return 1
    dpkg-deb -x "$deb" "$work/root"
    for program in rinkwrt-csv rinkwrt-demo; do
        "$work/root/usr/bin/$program" --version >/dev/null || return 1
    done
    for page in rinkwrt rinkwrt-csv rinkwrt-demo; do
        [ -s "$work/root/usr/share/man/man1/$page.1.gz" ] || return 1
    done
    editor_starts "$work/root/usr/bin/rinkwrt" "$copy/build/demo"
}

# The sh blocks, then the commands shown inline that run the programs or show a manual page.
commands=$(awk '/^```sh$/ { inside = 1; next } /^```/ { inside = 0 } inside' README.md
    grep -o '`\(build/rinkwrt[a-z-]* \|man -l \)[^`[]*`' README.md | tr -d '`')
[ -n "$commands" ] || fail "no commands found in README.md"
ran=0
bench=
while IFS= read -r command; do
    [ -n "$command" ] || continue
    cd "$copy"
    case $command in
    scripts/test.sh*)
        continue # the command that runs this one
        ;;
    scripts/demo.sh*)
        editor_starts scripts/demo.sh || fail "scripts/demo.sh did not start the editor"
        [ -s build/demo/ATT.DB ] || fail "scripts/demo.sh wrote no demo database"
        ;;
    build/rinkwrt\ --help* | build/rinkwrt\ --version*)
        bash -c "$command" </dev/null >"$log" 2>&1 || fail "$command failed"
        ;;
    build/rinkwrt\ *)
        mkdir -p "$work/game"
        [ -e "$work/game/ATT.DB" ] || build/rinkwrt-demo "$work/game" >/dev/null
        read -r -a words <<<"${command//\/path\/to\/your\/game/$work/game}"
        editor_starts "${words[@]}" || fail "$command did not start the editor"
        ;;
    *apt-get\ install\ ./build/rinkwright*)
        check_package || fail "the package does not pass: $command"
        ;;
    *apt-get\ remove\ rinkwright*)
        continue # nothing was installed
        ;;
    *rinkwrt_side_by_side*)
        # Built with the tests: in the tree that the test command set up, and
        # alongside the rest, as it spends half a minute measuring idle time.
        (cd "$top" && bash -c "$command" </dev/null >"$work/bench.log" 2>&1) &
        bench=$!
        bench_command=$command
        ;;
    *rinkwrt-csv\ diff*)
        # diff's exit status 1 says that the databases differ, as they do here.
        status=0
        bash -c "$command" </dev/null >"$log" 2>&1 || status=$?
        [ "$status" -eq 1 ] && grep -q 'team 3, player 5, number: ' "$log" || fail "$command failed"
        ;;
    *)
        bash -c "${command//\/path\/to\/your\/game/$work/game}" </dev/null >"$log" 2>&1 || fail "$command failed"
        ;;
    esac
    ran=$((ran + 1))
done <<<"$commands"
if [ -n "${bench:-}" ]; then
    wait "$bench" || { cp "$work/bench.log" "$log"; fail "$bench_command failed"; }
fi
echo "newcomer: all $ran README commands ran on a fresh copy"

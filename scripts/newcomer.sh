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
# a demo database; the package is checked with lintian, unpacked and run
# instead of being installed into this system; the Windows cross build, in a
# build directory of its own, is made in the tree that runs the tests; and the
# Command Prompt lines run under wine's cmd, on the Windows programs that the
# tests ran (the release's), in folders of their own in place of the README's.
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

# A game directory with a generation that differs from its files (kept by
# an import, as any run that changes the files keeps one) and a journal
# left over, for the way back: after it the files are as before the import,
# and no journal is left to be finished over them.
prepare_restore() {
    "$copy/build/rinkwrt-demo" "$1" --force >/dev/null
    mkdir -p "$work/older"
    cp "$1/ATT.DB" "$1/KEY.DB" "$work/older/"
    printf 'team,player,number\n1,1,99\n' >"$work/older/one.csv"
    "$copy/build/rinkwrt-csv" import "$1" "$work/older/one.csv" >/dev/null
    ! cmp -s "$1/KEY.DB" "$work/older/KEY.DB" || fail "the import for the way back changed nothing"
    echo "a journal left over" >"$1/RINKWRT.JNL"
}
restored() {
    cmp -s "$1/ATT.DB" "$work/older/ATT.DB" && cmp -s "$1/KEY.DB" "$work/older/KEY.DB" &&
        [ ! -e "$1/RINKWRT.JNL" ]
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
    scripts/release.sh*)
        # It runs the test command first; the test command packs the same
        # files from its builds and tries them (scripts/release_test.sh).
        continue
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
    scripts/windows.sh*)
        # The cross build has a directory of its own: in the tree, so that a
        # second run of the tests rebuilds only what changed.
        (cd "$top" && bash -c "$command" </dev/null) >"$log" 2>&1 || fail "$command failed"
        ;;
    *rinkwrt_side_by_side*)
        # Built with the tests: in the tree that the test command set up, and
        # alongside the rest, as it spends half a minute measuring idle time.
        (cd "$top" && bash -c "$command" </dev/null >"$work/bench.log" 2>&1) &
        bench=$!
        bench_command=$command
        ;;
    *rinkwrt-csv\ restore*)
        prepare_restore "$work/restore"
        bash -c "${command//\/path\/to\/your\/game/$work/restore}" </dev/null >"$log" 2>&1 ||
            fail "$command failed"
        restored "$work/restore" || fail "$command did not put the files back"
        ;;
    *rinkwrt-csv\ backups*)
        prepare_restore "$work/restore"
        bash -c "${command//\/path\/to\/your\/game/$work/restore}" </dev/null >"$log" 2>&1 ||
            fail "$command failed"
        grep -q 'the original: 1 player differs' "$log" || fail "$command listed no generation"
        ;;
    *rinkwrt-csv\ diff*)
        # diff's exit status 1 says that the databases differ, as they do here.
        status=0
        bash -c "$command" </dev/null >"$log" 2>&1 || status=$?
        [ "$status" -eq 1 ] && grep -q '^Calgary #[0-9]* .*: number [0-9]* -> 99$' "$log" || fail "$command failed"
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

# The Command Prompt lines, block by block: each block starts in a folder of
# its own, and a `cd /d` line takes the lines after it to its folder.
windows_programs=$top/build-windows-test
[ -x "$windows_programs/rinkwrt.exe" ] || fail "no Windows build in build-windows-test (scripts/test.sh makes it)"
export WINEPREFIX=$windows_programs/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Wine started without address randomisation, as the Windows suite is
# (tests/CMakeLists.txt says why), where the system allows it.
wine=(wine)
if setarch -R true 2>/dev/null; then
    wine=(setarch -R wine)
fi
win=$work/windows
mkdir -p "$win/start" "$win/programs" "$win/temp"
for program in rinkwrt rinkwrt-csv rinkwrt-demo; do
    cp "$windows_programs/$program.exe" "$win/programs/"
done
# The game folder with the editor in it, as the README's first way puts it.
"$copy/build/rinkwrt-demo" "$win/game" >/dev/null
cp "$win/programs/rinkwrt.exe" "$win/game/"
winpath() {
    local path=Z:$1
    printf '%s' "${path//\//\\}"
}
here() {
    local line=$1
    line=${line//'C:\GAMES\HOCKEY'/"$(winpath "$win/game")"}
    line=${line//'C:\Rinkwright'/"$(winpath "$win/programs")"}
    printf '%s' "${line//'C:\Temp'/"$(winpath "$win/temp")"}"
}
windows_lines=$(awk '/^```bat$/ { block++; inside = 1; next } /^```/ { inside = 0 } inside { print block "\t" $0 }' README.md)
[ -n "$windows_lines" ] || fail "no Command Prompt lines found in README.md"
block=
while IFS=$'\t' read -r number line; do
    [ -n "$line" ] || continue
    if [ "$number" != "$block" ]; then
        block=$number
        folder=$(winpath "$win/start")
    fi
    command=$(here "$line")
    if [[ $command =~ ^cd\ /d\ (.*)$ ]]; then
        folder=${BASH_REMATCH[1]}
    fi
    read -r -a words <<<"$command"
    status=0
    case $line in
    *rinkwrt-csv\ import*--dry-run*)
        # The file is edited first, as a person would in the spreadsheet.
        csv=${folder#Z:}
        csv=${csv//\\//}/rosters.csv
        sed -i 's/^3,Calgary,5,skater,[0-9]*,/3,Calgary,5,skater,99,/' "$csv"
        "${wine[@]}" cmd /c "cd /d $folder && $command" </dev/null >"$log" 2>&1 || status=$?
        [ "$status" -eq 0 ] && grep -q '^Calgary #[0-9]* .*: number [0-9]* -> 99$' "$log" ||
            fail "$line (wine cmd) did not list the change"
        ;;
    *rinkwrt-csv\ diff*)
        # diff's exit status 1 says that the databases differ, as they do here.
        "${wine[@]}" cmd /c "cd /d $folder && $command" </dev/null >"$log" 2>&1 || status=$?
        [ "$status" -eq 1 ] && grep -q '^Calgary #[0-9]* .*: number [0-9]* -> 99$' "$log" ||
            fail "$line (wine cmd) failed"
        ;;
    *rinkwrt-csv\ restore*)
        prepare_restore "$win/game"
        "${wine[@]}" cmd /c "cd /d $folder && $command" </dev/null >"$log" 2>&1 || status=$?
        [ "$status" -eq 0 ] && restored "$win/game" || fail "$line (wine cmd) did not put the files back"
        ;;
    *)
        "${wine[@]}" cmd /c "cd /d $folder && $command" </dev/null >"$log" 2>&1 || status=$?
        # The editor with no console to draw in gets as far as its banner.
        name=${words[0]##*\\}
        if [ "${name%.exe}" = rinkwrt ]; then
            [ "$status" -eq 1 ] && grep -q '^Rinkwright v2.00' "$log" || fail "$line (wine cmd) did not start the editor"
        else
            [ "$status" -eq 0 ] || fail "$line (wine cmd) failed"
        fi
        ;;
    esac
    ran=$((ran + 1))
done <<<"$windows_lines"
powershell_lines=$(awk '/^```powershell$/ { inside = 1; next } /^```/ { inside = 0 } inside && NF' README.md | wc -l)

echo "newcomer: all $ran README commands ran on a fresh copy (the Command Prompt ones under wine's cmd);" \
    "$powershell_lines PowerShell lines cannot run here"

#!/usr/bin/env bash
# The release files as a user gets them: scripts/release.sh packs them from
# the tested builds into a temporary directory; they must carry the tested
# programs, their sums and the texts they promise, and their programs must
# run from where they are unpacked, outside the tree: the Windows ones under
# wine, the Linux ones here. Run by scripts/test.sh after the builds it packs.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
version=$(scripts/release.sh --version)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log

fail() {
    echo "release test: $1"
    [ -s "$log" ] && tail -n 40 "$log"
    exit 1
}

scripts/release.sh --pack "$work/dist" >"$log" 2>&1 || fail "scripts/release.sh --pack failed"
windows=rinkwright-$version-windows-x64
linux=rinkwright-$version-linux-x64
deb=$(cd "$work/dist" && ls rinkwright_"$version"_*.deb)
(cd "$work/dist" && sha256sum --check --strict SHA256SUMS) >"$log" 2>&1 || fail "SHA256SUMS does not check"
[ "$(wc -l <"$work/dist/SHA256SUMS")" -eq 3 ] || fail "SHA256SUMS does not list the three files"
cmp -s "$work/dist/$deb" "$top/build/$deb" || fail "$deb is not the package of build/"

# Every text of the zip in CRLF: no line ends without a carriage return.
mkdir "$work/zip"
unzip -q "$work/dist/$windows.zip" -d "$work/zip" || fail "$windows.zip does not unpack"
expected=$(printf '%s\n' LICENSE.txt README.txt rinkwrt-csv.exe rinkwrt-csv.txt rinkwrt-demo.exe \
    rinkwrt-demo.txt rinkwrt.exe rinkwrt.txt)
[ "$(cd "$work/zip/$windows" && ls -A)" = "$expected" ] || fail "$windows.zip holds: $(ls -A "$work/zip/$windows")"
win=$work/zip/$windows
for program in rinkwrt rinkwrt-csv rinkwrt-demo; do
    cmp -s "$win/$program.exe" "$top/build-windows-test/$program.exe" ||
        fail "$program.exe is not the one the Windows suite ran"
done
for text in LICENSE.txt README.txt rinkwrt.txt rinkwrt-csv.txt rinkwrt-demo.txt; do
    ! LC_ALL=C grep -q $'[^\r]$\|^$' "$win/$text" || fail "$text has a line without CRLF"
done
grep -q '^MIT License' "$win/LICENSE.txt" || fail "LICENSE.txt is not the licence"
# README.txt is plain text for a player: no Markdown marks, the zip's own
# name, the commands of the round trip and the way back, the files beside
# the game, and every key of the key table as the manual lists it.
readme=$(tr -d '\r' <"$win/README.txt")
! grep -nE '```|\*\*|`|\]\(|^#+ |<!--' <<<"$readme" >"$log" || fail "README.txt holds Markdown marks"
grep -qF "$windows.zip" <<<"$readme" || fail "README.txt does not name $windows.zip"
! grep -q 'VERSION' <<<"$readme" || fail "README.txt names no version but VERSION"
for part in 'rinkwrt-csv export C:' 'rinkwrt-csv import C:' '--dry-run' 'rinkwrt-csv diff C:' \
    '--bom' 'rinkwrt-csv backups C:' 'rinkwrt-csv restore C:' RINKBAK RINKWRT.JNL RINKWRT.REC \
    RINKWRT.LCK 'mount c' 'double-click' rinkwrt.txt; do
    grep -qF -- "$part" <<<"$readme" || fail "README.txt lacks \"$part\""
done
keys=$(sed -n '/^\.SH KEY LIST/,/^\.SH [^K]/p' docs/man/rinkwrt.1 | awk 'tp { print; tp = 0 } /^\.TP$/ { tp = 1 }' |
    sed 's/\\-/-/g')
[ "$(wc -l <<<"$keys")" -ge 30 ] || fail "the manual's key list was not read"
while IFS= read -r key; do
    grep -qF -- "  $key " <<<"$readme" || fail "README.txt lacks the key \"$key\""
done <<<"$keys"
# A reference to a section of the repository's README that the text does not hold.
headings=$(grep -i '^[A-Z][A-Z0-9 ,.-]*$' <<<"$readme" | grep -v '^=*$')
flat=$(tr -s '\n ' '  ' <<<"$readme")
while IFS= read -r title; do
    grep -qixF -- "$title" <<<"$headings" && continue
    ! grep -qiF -- "see $title" <<<"$flat" ||
        fail "README.txt refers to \"$title\", which it does not hold"
done < <(sed -n 's/^##* //p' README.md)
grep -q '^NAME' "$win/rinkwrt-csv.txt" || fail "rinkwrt-csv.txt is not the manual page"

mkdir "$work/tar"
tar -xzf "$work/dist/$linux.tar.gz" -C "$work/tar" || fail "$linux.tar.gz does not unpack"
lin=$work/tar/$linux
expected=$(printf '%s\n' bin/rinkwrt bin/rinkwrt-csv bin/rinkwrt-demo share/doc/rinkwright/LICENSE \
    share/doc/rinkwright/README share/man/man1/rinkwrt-csv.1 share/man/man1/rinkwrt-demo.1 \
    share/man/man1/rinkwrt.1)
[ "$(cd "$lin" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" = "$expected" ] ||
    fail "$linux.tar.gz holds other files"
# The user's README of the tarball and of the package: their own programs'
# names, none of the repository's paths.
mkdir "$work/deb"
dpkg-deb -x "$work/dist/$deb" "$work/deb" || fail "$deb does not unpack"
for text in "$lin/share/doc/rinkwright/README" "$work/deb/usr/share/doc/rinkwright/README"; do
    name=${text#"$work"/}
    [ -s "$text" ] || fail "$name is missing"
    ! grep -nE 'build/|scripts/|\.md\b|```|`|\*\*' "$text" >"$log" ||
        fail "$name holds the repository's paths or Markdown"
    for part in 'rinkwrt-csv export' 'rinkwrt-csv restore' RINKBAK RINKWRT.REC RINKWRT.LCK 'mount c'; do
        grep -qF -- "$part" "$text" || fail "$name lacks \"$part\""
    done
done
grep -qF 'bin/rinkwrt /path/to/your/game' "$lin/share/doc/rinkwright/README" ||
    fail "the tarball's README does not start bin/rinkwrt"
grep -qF 'share/man/man1' "$lin/share/doc/rinkwright/README" ||
    fail "the tarball's README does not name its manual pages"
grep -qF 'man rinkwrt-csv' "$work/deb/usr/share/doc/rinkwright/README" ||
    fail "the package's README does not name its manual pages"
! grep -qE '(^|[ (])bin/' "$work/deb/usr/share/doc/rinkwright/README" ||
    fail "the package's README names the tarball's bin/"

for program in rinkwrt rinkwrt-csv rinkwrt-demo; do
    cmp -s "$lin/bin/$program" "$top/build-linux/$program" ||
        fail "bin/$program is not the one the static build's tests ran"
    # No library of this system: no dynamic section at all.
    if readelf -d "$lin/bin/$program" | grep -q NEEDED; then
        fail "bin/$program needs shared libraries"
    fi
done

# The programs where they were unpacked, on a database of their own: the
# Windows demo tool writes it and the Windows CSV tool exports it, from
# Command Prompt in the unpacked folder; the Linux tools do the same, and
# both give the same bytes as the tested build's tools.
export WINEPREFIX=$top/build-windows-test/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Wine started without address randomisation, as the Windows suite is
# (tests/CMakeLists.txt says why), where the system allows it.
wine=(wine)
if setarch -R true 2>/dev/null; then
    wine=(setarch -R wine)
fi
cd "$win"
"${wine[@]}" cmd /c "rinkwrt-demo.exe game --seed 7" </dev/null >"$log" 2>&1 || fail "rinkwrt-demo.exe failed"
"${wine[@]}" cmd /c "rinkwrt-csv.exe export game -o rosters.csv" </dev/null >"$log" 2>&1 ||
    fail "rinkwrt-csv.exe export failed"
# The editor, with no console to draw in, prints its banner and stops.
status=0
"${wine[@]}" rinkwrt.exe game </dev/null >"$log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q '^Rinkwright v2.00' "$log" || fail "rinkwrt.exe did not start"

cd "$lin"
bin/rinkwrt-demo game --seed 7 >"$log" 2>&1 || fail "bin/rinkwrt-demo failed"
bin/rinkwrt-csv export game -o rosters.csv >"$log" 2>&1 || fail "bin/rinkwrt-csv export failed"
status=0
bin/rinkwrt game </dev/null >"$log" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -q '^Rinkwright v2.00' "$log" || fail "bin/rinkwrt did not start"
MANPATH=$lin/share/man man rinkwrt-demo 2>/dev/null | grep -q 'rinkwrt-demo' ||
    fail "man does not find the unpacked manual pages"

mkdir "$work/reference"
"$top/build/rinkwrt-demo" "$work/reference" --seed 7 >/dev/null
"$top/build/rinkwrt-csv" export "$work/reference" -o "$work/reference.csv"
[ "$(wc -l <"$work/reference.csv")" -eq 631 ] || fail "the reference export is not 630 players"
for file in game/ATT.DB game/KEY.DB; do
    cmp "$win/$file" "$work/reference/${file#game/}" >"$log" 2>&1 || fail "Windows $file differs"
    cmp "$lin/$file" "$work/reference/${file#game/}" >"$log" 2>&1 || fail "Linux $file differs"
done
cmp "$win/rosters.csv" "$work/reference.csv" >"$log" 2>&1 || fail "the Windows export differs"
cmp "$lin/rosters.csv" "$work/reference.csv" >"$log" 2>&1 || fail "the Linux export differs"
echo "release test: the zip, the tarball and the package of $version are the tested programs and run"

#!/usr/bin/env bash
# Makes the release files in dist/:
#   rinkwright-VERSION-windows-x64.zip   the three Windows programs, README.txt
#                                        (a player's README), LICENSE.txt and the
#                                        manual pages as text
#   rinkwright-VERSION-linux-x64.tar.gz  the three programs, static, with the
#                                        manual pages, a user's README and LICENSE
#   rinkwright_VERSION_amd64.deb         the Debian package
#   SHA256SUMS
# VERSION is the project version in CMakeLists.txt.
#
# The programs packed are the ones the tests ran: this runs scripts/test.sh
# first and then packs from its build directories (build-windows-test/ for
# Windows, build-linux/ for the archive, build/ for the package) without
# building anything else. The users' README files are the ones that build/
# made (tools/readme: from parts of README.md and docs/user/, and the key
# table). The tree must hold no uncommitted change, so that the files come
# from one commit.
#
#   scripts/release.sh              test, then pack into dist/
#   scripts/release.sh --pack DIR   only pack, from the build directories as they are
#   scripts/release.sh --version    print VERSION
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/release.sh [--pack DIR | --version]" >&2
    exit 2
}

version=$(sed -n 's/^project(rinkwright VERSION \([0-9][0-9.]*\)[ )].*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
    echo "release: no project version found in CMakeLists.txt" >&2
    exit 1
fi

case ${1:-} in
--version)
    [ $# -eq 1 ] || usage
    echo "$version"
    exit 0
    ;;
--pack)
    [ $# -eq 2 ] || usage
    out=$2
    ;;
"")
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -n "$(git status --porcelain)" ]; then
        echo "release: the tree has uncommitted changes; commit or stash them first" >&2
        exit 1
    fi
    scripts/test.sh
    out=dist
    ;;
*)
    usage
    ;;
esac

windows_build=build-windows-test
linux_build=build-linux
deb_build=build
programs=(rinkwrt rinkwrt-csv rinkwrt-demo)
pages=(rinkwrt rinkwrt-csv rinkwrt-demo)

# Each build directory must be the tested one of this version.
readmes=$deb_build/user-docs
for readme in README.txt README.tarball README.package; do
    [ -s "$readmes/$readme" ] || {
        echo "release: $readmes/$readme is missing; run scripts/test.sh first" >&2
        exit 1
    }
done
for dir in "$windows_build" "$linux_build" "$deb_build"; do
    if ! grep -qx "CMAKE_PROJECT_VERSION:STATIC=$version" "$dir/CMakeCache.txt" 2>/dev/null; then
        echo "release: $dir holds no build of version $version; run scripts/test.sh first" >&2
        exit 1
    fi
done
if ! grep -qx 'RINKWRT_PORTABLE:BOOL=ON' "$linux_build/CMakeCache.txt"; then
    echo "release: $linux_build is not the static build that scripts/test.sh makes" >&2
    exit 1
fi
for program in "${programs[@]}"; do
    for file in "$windows_build/$program.exe" "$linux_build/$program" "$deb_build/$program"; do
        [ -x "$file" ] || {
            echo "release: $file is missing; run scripts/test.sh first" >&2
            exit 1
        }
    done
done

# The same sources give the same archives: every file gets the time of the
# last commit, in a fixed order, with no owner.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/rinkwright-*-windows-x64.zip "$out"/rinkwright-*-linux-x64.tar.gz \
    "$out"/rinkwright_*.deb "$out/SHA256SUMS"

crlf() { sed 's/\r$//; s/$/\r/'; }

# A manual page as plain text, as `man` shows it in an 80-column window.
page_text() {
    MANWIDTH=80 man --nh --nj -E ascii -l "docs/man/$1.1" 2>/dev/null | col -bx
}

# The zip: the programs as the Windows suite ran them, the texts with CRLF.
windows=rinkwright-$version-windows-x64
mkdir "$stage/$windows"
for program in "${programs[@]}"; do
    cp "$windows_build/$program.exe" "$stage/$windows/"
done
# A player's README, already in CRLF.
cp "$readmes/README.txt" "$stage/$windows/README.txt"
crlf <LICENSE >"$stage/$windows/LICENSE.txt"
for page in "${pages[@]}"; do
    page_text "$page" | crlf >"$stage/$windows/$page.txt"
    [ -s "$stage/$windows/$page.txt" ] || {
        echo "release: docs/man/$page.1 gave no text" >&2
        exit 1
    }
done

# The tarball: a prefix to unpack anywhere, or into ~/.local with --strip-components=1.
linux=rinkwright-$version-linux-x64
mkdir -p "$stage/$linux/bin" "$stage/$linux/share/man/man1" "$stage/$linux/share/doc/rinkwright"
for program in "${programs[@]}"; do
    cp "$linux_build/$program" "$stage/$linux/bin/"
done
for page in "${pages[@]}"; do
    cp "docs/man/$page.1" "$stage/$linux/share/man/man1/"
done
cp "$readmes/README.tarball" "$stage/$linux/share/doc/rinkwright/README"
cp LICENSE "$stage/$linux/share/doc/rinkwright/"

chmod -R u=rwX,go=rX "$stage"
find "$stage" -exec touch -h -d "@$epoch" {} +
(cd "$stage" && find "$windows" | LC_ALL=C sort | TZ=UTC zip -qX -@ "$out/$windows.zip")
tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner -C "$stage" -cf - "$linux" |
    gzip -9n >"$out/$linux.tar.gz"

# The package, from the tested build: cpack must find nothing to rebuild.
before=$(cd "$deb_build" && sha256sum "${programs[@]}")
(cd "$deb_build" && SOURCE_DATE_EPOCH=$epoch cpack) >"$stage/cpack.log" 2>&1 || { cat "$stage/cpack.log" >&2; exit 1; }
after=$(cd "$deb_build" && sha256sum "${programs[@]}")
if [ "$before" != "$after" ]; then
    echo "release: cpack rebuilt programs in $deb_build, so the package's are untested;" \
        "run scripts/test.sh first" >&2
    exit 1
fi
deb=$(cd "$deb_build" && ls rinkwright_"$version"_*.deb)
cp "$deb_build/$deb" "$out/"

(cd "$out" && sha256sum "$windows.zip" "$linux.tar.gz" "$deb" >SHA256SUMS)
echo "release: in $out:"
(cd "$out" && ls -1 "$windows.zip" "$linux.tar.gz" "$deb" SHA256SUMS)

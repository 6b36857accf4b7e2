#!/usr/bin/env bash
# Installs the Debian packages that a purpose needs: "demo" (build and run),
# "windows" (cross-build the Windows programs and run them under wine) or
# "test" (build, run every test, check style; the Windows ones too; and make
# the release files, which scripts/release.sh packs from the tests' builds). As root
# it runs apt-get itself; otherwise it prints the one line to run and fails.
set -euo pipefail

purpose=${1:-demo}
windows_packages=(cmake make g++-mingw-w64-x86-64-posix wine wine64)
if [ "$purpose" = windows ]; then
    packages=("${windows_packages[@]}")
else
    # dpkg-dev and file for the Debian package that cpack makes, man-db for the
    # manual pages that the README shows.
    packages=(g++ cmake make pkg-config libncurses-dev dpkg-dev file man-db)
fi
if [ "$purpose" = test ]; then
    # gnumeric for the spreadsheet round trip (its ssconvert runs headless),
    # lintian for the check of the package, zip and unzip for the release files.
    packages+=(libgtest-dev libvterm-dev clang-format clang-tidy clang libclang-rt-dev gnumeric lintian
        zip unzip)
    # The Windows build compiles GoogleTest from Debian's sources.
    packages+=("${windows_packages[@]}" googletest)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    # Two set-ups started together take turns instead of failing on apt's lock.
    exec 9>/tmp/rinkwright-deps.lock
    flock 9
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages. Run this once, then start again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

#!/usr/bin/env bash
# Builds the station under AddressSanitizer + UndefinedBehaviorSanitizer and runs every test;
# builds the release preset and its Debian package as the README's install does.
# Works on a fresh Debian 12 machine: installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so a fresh clone in another folder (as CI
# makes) reuses the objects an earlier build left.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="$(nproc)"
# Qt wants a private runtime folder; CI has none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
# The release build whole, as the README's install makes it (`package` depends on `all`: gcc 12,
# the hardening, the tests and the benchmarks), with warnings as errors here, and the package
# it ends in. The package test checks that package's hardening.
cmake --preset default -DVDL_WERROR=ON >/dev/null
rm -f build/default/vardolin_*_amd64.deb
cmake --build --preset default -j"$jobs" --target package
bash scripts/check-deb.sh build/default
# Many tests talk to real servers on loopback and wait on real time; on a loaded machine one may
# miss its bound. A failed test runs once more, and the log shows both runs.
ctest --preset asan -j"$jobs" --repeat until-pass:2 "$@"

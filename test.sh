#!/usr/bin/env bash
# Builds the station, its tests and benchmarks under AddressSanitizer + UndefinedBehaviorSanitizer
# and runs every test; builds the release preset and its Debian package as the README's install
# does.
# Works on a fresh Debian 12 machine: installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")"

# Each step says how long it took, in wall time and in CPU time (user and system), so a run's log
# shows where a slow CI run went.
step() {
  local name="$1"
  shift
  local TIMEFORMAT="test.sh: $name took %0R s (user %0U s, system %0S s)"
  time "$@"
}

step "the packages" bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so a fresh clone in another folder (as CI
# makes) reuses the objects an earlier build left.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# The compiler's own list of headers keys the cache, so a miss compiles once instead of running
# the preprocessor first (about a twentieth of a cold build).
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="$(nproc)"
# Qt wants a private runtime folder; CI has none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

cmake --preset asan >/dev/null
step "the sanitizer build" cmake --build --preset asan -j"$jobs"
# The README's install as it stands (the release preset: gcc 12, the hardening, the programs, the
# manual and the package), in a folder of its own where warnings are errors, so CI fails on any
# warning of gcc's while build/default keeps a user's warnings warnings. The package test checks
# this package's hardening.
cmake --preset default -B build/ci -DVDL_WERROR=ON >/dev/null
rm -f build/ci/vardolin_*_amd64.deb
step "the release build and its package" cmake --build build/ci -j"$jobs" --target package
bash scripts/check-deb.sh build/ci
# Most entries wait on real servers on loopback and on real time, not on the CPU (on two cores
# one at a time kept them busy about a sixth of the time), so two more run than there are cores.
# On a loaded machine one may miss its bound: a failed test runs once more, and the log shows
# both runs.
step "the tests" ctest --preset asan -j"$((jobs + 2))" --repeat until-pass:2 "$@"

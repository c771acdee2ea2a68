#!/usr/bin/env bash
# Builds the station (RelWithDebInfo) and starts it. Works on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so a fresh clone in another folder (as CI
# makes) reuses the objects an earlier build left.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# The compiler's own list of headers keys the cache, so a miss compiles once instead of running
# the preprocessor first (about a twentieth of a cold build).
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
# The README's install's build folder and preset: warnings stay warnings, so a newer compiler's
# new warning does not stop the station from starting (test.sh makes them errors in build/ci).
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target vardolin vdlmread userman
exec ./build/default/bin/vardolin "$@"

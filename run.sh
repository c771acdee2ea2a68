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
# Warnings are errors here, as in test.sh (which shares this build folder); the README's
# install leaves them warnings.
cmake --preset default -DVDL_WERROR=ON >/dev/null
cmake --build --preset default -j"$(nproc)" --target vardolin vdlmread userman
exec ./build/default/bin/vardolin "$@"

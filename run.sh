#!/usr/bin/env bash
# Builds the station (RelWithDebInfo) and starts it. Works on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target vardolin vdlmread
exec ./build/default/bin/vardolin "$@"

#!/usr/bin/env bash
# Whether a build stops on a warning depends on the folder, never on what configured it before:
# the README's install (`cmake --preset default`) builds with warnings as warnings even in a
# folder that run.sh, test.sh or a hand configured with -DVDL_WERROR=ON, and test.sh's own
# release folder (the same preset with -DVDL_WERROR=ON) builds with warnings as errors.
#   scripts/check-warnings-setting.sh <source folder>
set -euo pipefail

src="$(cd "${1:?usage: check-warnings-setting.sh <source folder>}" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "check-warnings-setting: $*" >&2
  exit 1
}
# -Werror alone, not the hardening's -Werror=format-security.
werror() {
  grep -Eq -- '-Werror( |")' "$scratch/compile_commands.json"
}

cd "$src"
grep -Eq 'VDL_WERROR=ON' run.sh && fail "run.sh configures the release build with warnings as errors"
grep -Eq '^cmake --preset default -B build/ci -DVDL_WERROR=ON' test.sh ||
  fail "test.sh no longer builds the release preset with warnings as errors in build/ci"

cmake --preset default -B "$scratch" -DVDL_WERROR=ON >/dev/null
werror || fail "the release preset with -DVDL_WERROR=ON compiles without -Werror"
# The README's command in a folder whose cache holds VDL_WERROR=ON.
cmake --preset default -B "$scratch" >/dev/null
! werror || fail "cmake --preset default keeps -Werror from an earlier configure"
grep -q '^VDL_WERROR:BOOL=OFF$' "$scratch/CMakeCache.txt" || fail "VDL_WERROR is not OFF in the cache"
echo "check-warnings-setting: the release preset's warnings are warnings; with -DVDL_WERROR=ON errors"

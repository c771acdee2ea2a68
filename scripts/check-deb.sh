#!/usr/bin/env bash
# Checks the Debian package `cmake --build --preset default --target package` left in a build
# folder: vardolin_<version>_amd64.deb, its control fields, and the programs and files it
# installs, in their places and with their modes.
#   scripts/check-deb.sh <build folder>
set -euo pipefail

build="${1:?usage: check-deb.sh <build folder>}"
fail() {
  echo "check-deb: $*" >&2
  exit 1
}

version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\([^"]*\)")$/\1/p' "$build/CPackConfig.cmake")"
[ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"
deb="$build/vardolin_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb"

info="$(dpkg-deb -I "$deb")" || fail "dpkg-deb cannot read $deb"
for field in "Package: vardolin" "Version: $version" "Architecture: amd64"; do
  grep -qx " $field" <<<"$info" || fail "$deb: no \"$field\" in its control file:"$'\n'"$info"
done
grep -q '^ Depends: .*libqt6core6' <<<"$info" || fail "$deb: its dependencies lack Qt:"$'\n'"$info"

# dpkg-deb -c lists mode, owner, size, date, time and path.
listing="$(dpkg-deb -c "$deb")" || fail "dpkg-deb cannot list $deb"
entry() {
  awk -v p="./$1" '$6 == p { print $1, $3 }' <<<"$listing"
}
for program in usr/bin/vardolin usr/libexec/vardolin/vdlmread; do
  read -r mode size <<<"$(entry "$program")" || true
  [[ "${mode:-}" == -rwxr-xr-x ]] || fail "$deb: $program missing or not executable:"$'\n'"$listing"
  [ "${size:-0}" -gt 100000 ] || fail "$deb: $program is only ${size:-0} bytes"
done
for file in usr/share/vardolin/userman.pdf usr/share/applications/vardolin.desktop \
    usr/share/icons/hicolor/scalable/apps/vardolin.svg usr/share/doc/vardolin/copyright \
    usr/share/doc/vardolin/changelog.gz; do
  read -r mode size <<<"$(entry "$file")" || true
  [[ "${mode:-}" == -rw-r--r-- ]] || fail "$deb: $file missing or not a plain file:"$'\n'"$listing"
  [ "${size:-0}" -gt 0 ] || fail "$deb: $file is empty"
done
echo "check-deb: $deb holds vardolin $version with its programs and files"

#!/usr/bin/env bash
# Installs every Debian package the station, its tests and its benchmarks need.
# Fast when everything is already there: apt-get runs only for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev qt6-base-dev-tools
  # Qt's own texts in the user's language (the station loads qtbase_fi.qm under a Finnish
  # locale); the opener F1 starts, whose "no application" end the help test reads.
  qt6-translations-l10n xdg-utils
  # Qt Charts finds its package only with the OpenGL development files.
  libqt6opengl6-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libjpeg-turbo-progs
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavdevice-dev
  libcurl4-openssl-dev
  libsdl2-dev
  libxcb1-dev libxcb-ewmh-dev
  # The screenshot tests' watch on the X server's drawing (DAMAGE).
  libxcb-damage0-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev lld
  ffmpeg curl
  python3-gi python3-gst-1.0 gir1.2-gst-rtsp-server-1.0
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-rtsp
  python3-pyftpdlib python3-aiosmtpd
  xvfb xauth openbox
  # Peers of the desktop tests: docking, the tray, window queries; a panel of the tests' own
  # (Tk).
  xdotool x11-utils wmctrl trayer python3-tk
  poppler-utils cups-daemon printer-driver-cups-pdf
  # The font the user's manual is set in when the build renders it (fontconfig pulls it in as
  # its first choice; named here so the manual never falls back to another).
  fonts-dejavu-core
  # The Debian package: CPack finds its dependencies with dpkg-shlibdeps (which reads the
  # programs' types with file); the package test checks it with lintian and its desktop entry
  # with desktop-file-validate.
  dpkg-dev file lintian desktop-file-utils
  # Peers of the remote-access benchmark.
  wrk nginx-light
  # The camera benchmark's peer (bench/cameras.sh) and the profiler its figures are read with.
  motion linux-perf
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

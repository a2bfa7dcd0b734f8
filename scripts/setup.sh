#!/usr/bin/env bash
# Installs, with apt-get, every Debian package that building, testing and
# running the viewer needs. Does nothing when all of them are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libdeflate-dev libsqlite3-0 libsqlite3-dev sqlite3
  libssl-dev openssl libcurl4-openssl-dev
  python3 python3-cryptography python3-aiosmtpd
  clang libclang-rt-dev mold
  # The windows' texts are laid out for Arial, which fontconfig gives as
  # Liberation Sans (Arial's widths) when it is installed, and as the wider
  # DejaVu Sans otherwise.
  fonts-dseg fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO=sudo; else
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# The batch benchmark's own tools, installed only when missing (sudo when not root): ImageMagick
# to compare with, libjpeg-turbo's djpeg for the bare decode, hyperfine to time them.
set -euo pipefail

packages=(imagemagick libjpeg-turbo-progs hyperfine)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

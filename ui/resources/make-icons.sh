#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# Renders kob.svg into the PNG sizes of the icon theme (needs rsvg-convert from librsvg2-bin).
# The PNGs are committed; run this again only after changing kob.svg.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" kob.svg -o "icons/${size}x${size}/kob.png"
done

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# The batch benchmark's own tools, installed only when missing (sudo when not root): ImageMagick
# to compare with, libvips' vipsthumbnail for the large pictures, libjpeg-turbo's djpeg for the
# bare decode, hyperfine to time them.
set -euo pipefail

exec "$(dirname "$0")/../../scripts/install-missing.sh" imagemagick libvips-tools libjpeg-turbo-progs hyperfine

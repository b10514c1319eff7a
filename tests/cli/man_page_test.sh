#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# kob-batch's manual page describes every option that kob-batch --help lists.
# Usage: man_page_test.sh MAN_PAGE KOB_BATCH
set -uo pipefail
man_page=$1
kob_batch=$2

options=$("$kob_batch" --help | awk '/^  -/ { print $1 }' | tr ',' '\n' | sort -u)
[[ -n $options ]] || { echo "FAIL: no options in kob-batch --help"; exit 1; }
missing=()
for option in $options; do
  # roff writes every minus of an option as \-.
  grep -qF -- "${option//-/\\-}" "$man_page" || missing+=("$option")
done
if ((${#missing[@]} > 0)); then
  echo "FAIL: $man_page does not describe ${missing[*]}"
  exit 1
fi
echo "every option is in $man_page"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# The bash completion of kob-batch, called as bash calls it: COMP_WORDS and COMP_CWORD set from a
# typed line, the completion function run, COMPREPLY compared with what the user must be offered.
# Usage: completion_test.sh COMPLETION_FILE KOB_BATCH
set -uo pipefail
completion_file=$(realpath "$1")
kob_batch=$(realpath "$2")

# compopt works only inside a real completion; here it records what was asked for.
compopt_calls=
compopt() { compopt_calls+="$* "; }
# shellcheck source=/dev/null
source "$completion_file" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Completes the line as typed; a trailing space starts a new, empty word.
complete_line() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  compopt_calls=
  _kob_batch
}

# line | every offer, sorted, joined by spaces | what compopt was asked for
expectations=(
  "kob-batch --ga|--gamma|"
  "kob-batch --no-s|--no-saturation --no-size|"
  "kob-batch -g 1.2|1.20, 1.25,|-o nospace "
  "kob-batch --gamma 1.20,0.7|1.20,0.70, 1.20,0.75,|-o nospace "
  "kob-batch -g 1.20,1.00,0.9|1.20,1.00,0.90 1.20,1.00,0.95|"
  "kob-batch -g 1.20,1.00,0.95,|||"
  "kob-batch --saturation 5|5.00|"
  "kob-batch -s 0.2|0.20|"
  "kob-batch --size 3|320x240|"
  "kob-batch -r 16|1600x1200 160x120|"
  "kob-batch -r 25|2560x1920|"
  "kob-batch -q 9|90 95|"
  "kob-batch --quality 1|10|"
  "kob-batch --pattern YYMMDD-H|YYMMDD-HHMM YYMMDD-HHMMSS|"
  "kob-batch -p #|\\###|"
  "kob-batch -p \\#|\\###|"
  "kob-batch --date |exif file|"
  "kob-batch --jobs |||"
  "kob-batch -i fol|folder_a folder_b|-o filenames "
  "kob-batch --output folder_a|folder_a|-o filenames "
  "kob-batch -o out fo|folder_a folder_b|-o filenames "
  "kob-batch --profile pro|profile.ini|-o filenames "
)

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/folder_a" "$scratch/folder_b"
: >"$scratch/folder_file.jpg"
: >"$scratch/profile.ini"
cd "$scratch" || exit 1

for expectation in "${expectations[@]}"; do
  IFS='|' read -r line expected expected_compopt <<<"$expectation"
  complete_line "$line"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  got=${got% }
  got=${got# }
  [[ $got == "$expected" ]] || fail "'$line': offered '$got', expected '$expected'"
  [[ $compopt_calls == "$expected_compopt" ]] ||
    fail "'$line': compopt '$compopt_calls', expected '$expected_compopt'"
done

# "--gamma=1.0" is split at the "=" by bash.
COMP_WORDS=(kob-batch --gamma = 1.0)
COMP_CWORD=3
_kob_batch
got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
[[ $got == "1.00, 1.05, " ]] || fail "'--gamma=1.0': offered '$got'"

# Every option kob-batch knows is offered, and none it does not know.
complete_line "kob-batch -"
offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
known=$("$kob_batch" --help | awk '/^  -/ { print $1 }' | tr ',' '\n' | sort -u)
[[ $offered == "$known" ]] ||
  fail "options offered differ from kob-batch --help: $(diff <(echo "$offered") <(echo "$known") | tr '\n' ' ')"

if ((failures > 0)); then
  echo "$failures failures"
  exit 1
fi
echo "all completions as expected"

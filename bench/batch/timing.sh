# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
# What the batch benchmarks share, sourced by them: they set runs, work and fresh_output first.

# Seconds per run of one command: hyperfine's mean, else the median of repeated runs.
measure() {
  local command=$1
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs "$runs" --prepare "$fresh_output" \
      --export-csv "$work/timing.csv" "$command" >/dev/null
    # The command itself may hold commas: count the fields from the end (mean is 7th from last).
    awk -F, 'NR == 2 { print $(NF - 6) }' "$work/timing.csv"
  else
    local times=()
    for _ in $(seq "$runs"); do
      bash -c "$fresh_output"
      local start end
      start=$(date +%s%N)
      bash -c "$command" >/dev/null
      end=$(date +%s%N)
      times+=("$(((end - start) / 1000))")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] / 1e6 }'
  fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

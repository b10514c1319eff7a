# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The KOB authors
#
# Bash completion of kob-batch: its options, the values of its list options (those of the
# window's lists), folders for the input and output and the plain argument, files for --profile.
# Self-contained, so that it works without the bash-completion package's helpers.

_kob_batch_gamma='1.80 1.75 1.70 1.65 1.60 1.55 1.50 1.45 1.40 1.35 1.30 1.25 1.20 1.15 1.10
  1.05 1.00 0.95 0.90 0.85 0.80 0.75 0.70'
_kob_batch_saturation='5.00 4.00 3.00 2.50 2.00 1.90 1.80 1.70 1.60 1.50 1.40 1.30 1.20 1.10
  1.00 0.90 0.80 0.70 0.60 0.50 0.40 0.30 0.20'
_kob_batch_size='2560x1920 1920x1440 1600x1200 1280x960 1024x768 800x600 640x480 480x360 400x300
  320x240 240x180 160x120'
_kob_batch_quality='95 90 85 80 75 70 60 50 30 10'
_kob_batch_pattern='### YYMMDD## YYMMDD-### YYMMDD-HHMM YYMMDD-HHMMSS YY-MM-DD-###'
_kob_batch_options='-h --help --version -i --input -o --output -p --pattern -g --gamma
  -s --saturation -r --size -q --quality --no-gamma --no-saturation --no-size --no-quality
  --no-rotate --keep-exif --no-exif --keep-location --date --max-pixels --profile -j --jobs -n --dry-run --quiet'

# Sets COMPREPLY to prefix, each word of list that begins with word, and suffix. A leading "#"
# is escaped: "###" would start a comment.
_kob_batch_reply_from() {
  local list=$1 word=$2 prefix=${3-} suffix=${4-} candidate text
  COMPREPLY=()
  for candidate in $list; do
    [[ $candidate == "$word"* ]] || continue
    text=$prefix$candidate$suffix
    [[ $text == '#'* ]] && text="\\$text"
    COMPREPLY+=("$text")
  done
}

_kob_batch() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--gamma=1.2" reaches us as "--gamma" "=" "1.2", since "=" breaks words.
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  # Matched as the user means the text, whatever quoting was typed.
  local word=${cur//\\/}
  word=${word//\'/}
  word=${word//\"/}

  case $prev in
    -i | --input | -o | --output)
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --profile)
      compopt -o filenames
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    -g | --gamma)
      # Three values, red, green and blue: each one completed after the commas before it.
      local given=${word%"${word##*,}"} last=${word##*,}
      local commas=${given//[^,]/}
      if ((${#commas} >= 3)); then
        COMPREPLY=()
      elif ((${#commas} < 2)); then
        _kob_batch_reply_from "$_kob_batch_gamma" "$last" "$given" ,
        compopt -o nospace
      else
        _kob_batch_reply_from "$_kob_batch_gamma" "$last" "$given"
      fi
      return
      ;;
    -s | --saturation)
      _kob_batch_reply_from "$_kob_batch_saturation" "$word"
      return
      ;;
    -r | --size)
      _kob_batch_reply_from "$_kob_batch_size" "$word"
      return
      ;;
    -q | --quality)
      _kob_batch_reply_from "$_kob_batch_quality" "$word"
      return
      ;;
    -p | --pattern)
      _kob_batch_reply_from "$_kob_batch_pattern" "$word"
      return
      ;;
    --date)
      _kob_batch_reply_from 'file exif' "$word"
      return
      ;;
    -j | --jobs | --max-pixels)
      COMPREPLY=()  # a number of the user's own
      return
      ;;
  esac

  if [[ $cur == -* ]]; then
    _kob_batch_reply_from "$_kob_batch_options" "$cur"
    return
  fi
  compopt -o filenames
  mapfile -t COMPREPLY < <(compgen -d -- "$cur")
}

complete -F _kob_batch kob-batch

#!/usr/bin/env bash
# Plays one replay headless with the desktop pomu-plus and with the web build's
# (under node) on fresh, equal data folders, and expects the same trace byte
# for byte; on a difference, prints the first differing lines.
#
#   compare_traces.sh DESKTOP_PROGRAM WEB_PROGRAM.js FRAMES [OPTION]...
set -euo pipefail
desktop=$1 web=$2 frames=$3
shift 3
if [[ ! -x "$desktop" ]]; then
  echo "compare_traces: no desktop program at $desktop (build the default preset first)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/pomu-web-trace.XXXXXX")
trap 'rm -rf "$work"' EXIT

play() {  # NAME PROGRAM...
  local name=$1
  shift
  mkdir "$work/$name"
  echo '{}' >"$work/$name/settings.json"
  if ! "$@" --headless --settings "$work/$name/settings.json" --language en --clock 1767225600 \
      --data-dir "$work/$name/data" --frames "$frames" --trace "$work/$name/trace.jsonl" \
      "${options[@]}" >"$work/$name/log" 2>&1; then
    echo "compare_traces: the $name program failed:" >&2
    cat "$work/$name/log" >&2
    exit 1
  fi
}
options=("$@")
play desktop "$desktop"
play web node --no-experimental-fetch "$web"
# The data folders' paths differ between the runs; the trace names them nowhere else.
sed -i "s|$work/web/|$work/desktop/|g" "$work/web/trace.jsonl"
if ! cmp -s "$work/desktop/trace.jsonl" "$work/web/trace.jsonl"; then
  echo "compare_traces: the traces differ (desktop <, web >):" >&2
  diff "$work/desktop/trace.jsonl" "$work/web/trace.jsonl" | head -20 >&2
  exit 1
fi
echo "compare_traces: $(wc -l <"$work/desktop/trace.jsonl") trace lines identical"

#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a number of seconds each, on its corpus
# in fuzz/corpus/<name>/ (new inputs go to a scratch folder, so the tree stays clean).
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
status=0
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe"); name=${name#fuzz_}
  scratch=$(mktemp -d)
  corpus=fuzz/corpus/$name
  dict=fuzz/$name.dict
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  [ -f "$dict" ] && args+=(-dict="$dict")
  echo "== fuzz $name for ${seconds}s"
  if [ -d "$corpus" ]; then
    "$exe" "${args[@]}" -artifact_prefix="$scratch/" "$scratch" "$corpus" || status=1
  else
    "$exe" "${args[@]}" -artifact_prefix="$scratch/" "$scratch" || status=1
  fi
  if [ $status -ne 0 ]; then echo "fuzz $name failed; artifacts in $scratch" >&2; else rm -rf "$scratch"; fi
done
exit $status

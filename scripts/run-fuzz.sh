#!/usr/bin/env bash
# Runs every fuzz target of a build folder for a number of seconds each, on its corpus
# in fuzz/corpus/<name>/ (new inputs go to a scratch folder, so the tree stays clean).
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
status=0
# UB findings are reported as recoverable by default; make them fail the run.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe"); name=${name#fuzz_}
  scratch=$(mktemp -d)
  corpus=fuzz/corpus/$name
  dict=fuzz/$name.dict
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
  [ -f "$dict" ] && args+=(-dict="$dict")
  echo "== fuzz $name for ${seconds}s"
  rc=0
  if [ -d "$corpus" ]; then
    "$exe" "${args[@]}" -artifact_prefix="$scratch/" "$scratch" "$corpus" || rc=1
  else
    "$exe" "${args[@]}" -artifact_prefix="$scratch/" "$scratch" || rc=1
  fi
  if [ $rc -ne 0 ]; then status=1; echo "fuzz $name failed; artifacts in $scratch" >&2; else rm -rf "$scratch"; fi
done
exit $status

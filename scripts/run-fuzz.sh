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
  # Inputs up to a megabyte, as large as a saved game or a received party copy gets, and
  # a few hundred megabytes of memory: a reader that needs far more than its input for a
  # small file (a deflate bomb, a line split whole) is a finding, not a slow run.
  args=(-max_total_time="$seconds" -timeout=10 -max_len=1048576 -rss_limit_mb=512 -malloc_limit_mb=512
        -print_final_stats=1)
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

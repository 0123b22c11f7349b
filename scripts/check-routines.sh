#!/usr/bin/env bash
# g++ 12 destroys the temporaries of a `co_await` expression twice when the routine is
# destroyed while it waits there (a stopped routine, a destroyed owner): a lambda written
# inside `co_await Until([...]{...})`, or handed to any routine's std::function parameter
# (`co_await Run([...]{...})`), that captures a handle or a std::function is then a
# use-after-free. Name the lambda first (`auto gone = [h] {...}; co_await Until(gone);`).
# This check keeps the temporary form out of the tree.
# Usage: scripts/check-routines.sh [ROOT]
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"
dirs=()
for d in engine codec model ai generator world render ui net galaxy app tests bench fuzz; do
  [ -d "$d" ] && dirs+=("$d")
done
found=$(grep -rnE --include='*.h' --include='*.cpp' \
  'co_await[[:space:]]+[A-Za-z_][A-Za-z_0-9:.>-]*[[:space:]]*\(.*\[[^]]*\][[:space:]]*(\(|\{|mutable)' "${dirs[@]}" || true)
if [ -n "$found" ]; then
  echo "routine check: a wait condition written inside co_await (name it first; see scripts/check-routines.sh):" >&2
  echo "$found" >&2
  exit 1
fi

#!/usr/bin/env bash
# Keeps the layers honest: a folder may include only the folders beneath it. Only quoted
# includes are the project's own; <net/if.h> and the like are system headers.
# engine and codec know nothing of the game; the model never sees rendering or UI.
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
check() { # folder, forbidden include prefixes...
  local folder=$1; shift
  [ -d "$folder" ] || return 0
  for bad in "$@"; do
    if grep -rnE "#include\s+\"$bad/" "$folder" --include='*.h' --include='*.cpp' >/tmp/vdn-layers.$$ 2>/dev/null; then
      echo "layer check: $folder must not include $bad/:" >&2; cat /tmp/vdn-layers.$$ >&2; fail=1
    fi
  done
  rm -f /tmp/vdn-layers.$$
}
game="model ai generator world render ui net galaxy app"
check engine codec $game
check codec engine $game
check model ai generator world render ui net galaxy app
check ai generator world render ui net galaxy app
check generator world render ui net galaxy app
exit $fail

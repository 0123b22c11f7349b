#!/usr/bin/env bash
# Keeps the layers honest: a folder may include only the folders on the rows beneath it
# in the layer diagram of docs/architecture.md (read from there, so the two cannot
# drift apart). Both include forms count: "model/X.h" and <model/X.h>. An angle include
# is the project's own only when the file exists in the tree, so <net/if.h> stays a
# system header.
# Usage: scripts/check-layers.sh [ROOT]   (ROOT: the source tree, default this one)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
doc="$root/docs/architecture.md"
[ -f "$doc" ] || { echo "layer check: no $doc" >&2; exit 2; }

# The diagram: the indented lines after "## Layers" up to the next heading, top row
# first; words in parentheses are remarks.
mapfile -t rows < <(awk '
  /^## / { inside = ($0 == "## Layers"); next }
  inside && /^    [^ ]/ { sub(/\(.*\)/, ""); print }
' "$doc")
[ ${#rows[@]} -gt 0 ] || { echo "layer check: no layer diagram in $doc" >&2; exit 2; }

# One pass over every include line of the layer folders; awk knows each folder's row.
cd "$root"
folders=()
for row in "${rows[@]}"; do
  for f in $row; do [ -d "$f" ] && folders+=("$f"); done
done
[ ${#folders[@]} -gt 0 ] || exit 0
{ grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${folders[@]}" || [ $? -eq 1 ]; } |
  awk -v rowsText="$(printf '%s\n' "${rows[@]}")" '
    BEGIN {
      n = split(rowsText, lines, "\n")
      for (i = 1; i <= n; i++) {
        k = split(lines[i], words, " ")
        for (j = 1; j <= k; j++) rank[words[j]] = n - i + 1
      }
    }
    # The layer a path belongs to: its longest leading folder that is a layer.
    function layer(path,   f, best) {
      best = ""
      for (f in rank)
        if (index(path, f "/") == 1 && length(f) > length(best)) best = f
      return best
    }
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      lineno = rest; sub(/:.*/, "", lineno)
      text = substr(rest, length(lineno) + 2)
      if (!match(text, /include[ \t]*[<"][^>"]+[>"]/)) next
      spec = substr(text, RSTART, RLENGTH); sub(/^include[ \t]*/, "", spec)
      form = substr(spec, 1, 1); target = substr(spec, 2, length(spec) - 2)
      from = layer(file); to = layer(target)
      if (to == "" || to == from) next
      if (form == "<" && system("test -e \"" target "\"") != 0) next
      if (rank[to] >= rank[from]) {
        printf "layer check: %s:%s: %s must not include %s/ (%s)\n", file, lineno, from, to, target
        bad = 1
      }
    }
    END { exit bad }
  ' >&2

# The slots' naming rule (docs/architecture.md, "Slots: the one way up"): an interface
# derived from Engine::Upward is `<Subject>Slot` and lists itself by its type's name;
# what implements a slot is named for what it is, never `...Slot`. Tests' doubles are free.
{ grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' \
    '(Upward<|^[[:space:]]*(class|struct)[[:space:]]+[A-Za-z0-9_]+Slot[[:space:]]*(final[[:space:]]*)?:)' \
    "${folders[@]}" || [ $? -eq 1 ]; } |
  awk '
    {
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      lineno = rest; sub(/:.*/, "", lineno)
      text = substr(rest, length(lineno) + 2)
      if (match(text, /Upward<[A-Za-z0-9_]+, *"[^"]*">/)) {
        spec = substr(text, RSTART + 7, RLENGTH - 9)
        type = spec; sub(/,.*/, "", type)
        name = spec; sub(/^[^"]*"/, "", name)
        if (type !~ /Slot$/) {
          printf "slot check: %s:%s: slot %s is named <Subject>Slot\n", file, lineno, type
          bad = 1
        } else if (name != type) {
          printf "slot check: %s:%s: slot %s lists itself as \"%s\", not by its type name\n", file, lineno, type, name
          bad = 1
        }
      } else if (text ~ /:.*[A-Za-z0-9_]Slot([^A-Za-z0-9_]|$)/) {
        impl = text; sub(/^[ \t]*(class|struct)[ \t]+/, "", impl); sub(/[^A-Za-z0-9_].*/, "", impl)
        printf "slot check: %s:%s: %s implements a slot: name it for what it is, not ...Slot\n", file, lineno, impl
        bad = 1
      }
    }
    END { exit bad }
  ' >&2

#!/usr/bin/env bash
# Includes point only down the layers:
#   plugin -> effects -> framework -> pipeline (debris, diagnostics) -> kit -> platform
# shaderlib is text used by framework and pipeline. Prints every include that points up and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may include besides itself and the standard/GL headers.
declare -A allowed=(
  [platform]=""
  [kit]="platform"
  [shaderlib]=""
  [diagnostics]="kit platform pipeline"
  [debris]="kit platform shaderlib pipeline"
  [pipeline]="kit platform shaderlib debris diagnostics"
  [framework]="pipeline debris diagnostics kit platform shaderlib"
  [effects]="framework pipeline kit platform shaderlib"
  [plugin]="effects framework pipeline debris diagnostics kit platform shaderlib"
)

bad=0
for folder in "${!allowed[@]}"; do
  [[ -d $folder ]] || continue
  while IFS= read -r line; do
    file="${line%%:*}"
    target="$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")"
    [[ $target == "$line" || $target == "$folder" ]] && continue
    case " ${allowed[$folder]} " in
    *" $target "*) ;;
    *)
      echo "layering: $file includes from $target/: ${line#*:}"
      bad=1
      ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$folder" \
    --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inl' || true)
done
if ((bad)); then exit 1; fi
echo "layering: every include points down the layers"

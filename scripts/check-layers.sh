#!/usr/bin/env bash
# Includes point only down the layers, room by room:
#   plugin -> effects -> framework -> pipeline/frame -> pipeline/memory -> pipeline/fields, pipeline/effect
#     -> pipeline/debris, pipeline/diagnostics -> pipeline/groundwork -> pipeline/records -> kit -> platform
# shaderlib is text used by framework and pipeline. A room is a top folder, or a sub-folder of pipeline/.
# The top folders are also checked as wholes, tools, host and tests among them: no two may reach each
# other through their includes. Our host is a room below the tools' shared library, host/toolkit; a tool
# shares code with another only through those two: no file of tools/<tool>/ includes another tool's folder.
# Prints every include that points up or round a circle and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each room may include besides itself and the standard/GL headers.
declare -A allowed=(
  [platform]=""
  [kit]="platform"
  [shaderlib]=""
  [pipeline/records]="kit platform"
  [pipeline/groundwork]="pipeline/records kit platform shaderlib"
  [pipeline/diagnostics]="kit platform"
  [pipeline/debris]="pipeline/groundwork pipeline/records kit platform shaderlib"
  [pipeline/fields]="pipeline/groundwork pipeline/records kit platform shaderlib"
  [pipeline/effect]="pipeline/groundwork pipeline/records kit platform shaderlib"
  [pipeline/memory]="pipeline/effect pipeline/fields pipeline/groundwork pipeline/records kit platform shaderlib"
  [pipeline/frame]="pipeline/memory pipeline/effect pipeline/fields pipeline/debris pipeline/diagnostics
    pipeline/groundwork pipeline/records kit platform shaderlib"
  [framework]="pipeline/frame pipeline/memory pipeline/effect pipeline/fields pipeline/debris pipeline/diagnostics
    pipeline/groundwork pipeline/records kit platform shaderlib"
  [effects]="framework pipeline/records kit platform shaderlib"
  [plugin]="effects framework pipeline/frame pipeline/memory pipeline/effect pipeline/fields pipeline/debris
    pipeline/diagnostics pipeline/groundwork pipeline/records kit platform shaderlib"
  [host]="kit platform"
  [host/toolkit]="host kit platform"
)

# The table itself must be a ladder: no room may reach itself through what it allows.
declare -A state=()
circle=0
visit() {
  local room=$1 next
  state[$room]=open
  for next in ${allowed[$room]}; do
    if [[ ${state[$next]:-} == open ]]; then
      echo "layering: the allowed table goes round a circle through $room and $next"
      circle=1
    elif [[ -z ${state[$next]:-} ]]; then
      visit "$next"
    fi
  done
  state[$room]=done
}
for room in "${!allowed[@]}"; do [[ -n ${state[$room]:-} ]] || visit "$room"; done
((circle)) && exit 1

# The room of a path: pipeline/<room>/... or the first folder.
roomOf() {
  local p=$1
  if [[ $p == pipeline/*/* ]]; then
    p=${p#pipeline/}
    echo "pipeline/${p%%/*}"
  elif [[ $p == host/*/* ]]; then
    p=${p#host/}
    echo "host/${p%%/*}"
  else
    echo "${p%%/*}"
  fi
}

bad=0
# A file directly in pipeline/ belongs to no room: nothing may be left there.
for f in pipeline/*; do
  [[ -f $f && $(basename "$f") != CMakeLists.txt ]] || continue
  echo "layering: $f lies outside every room"
  bad=1
done

for room in "${!allowed[@]}"; do
  [[ -d $room ]] || continue
  # A room inside this one (host/toolkit in host) is checked as its own room.
  inner=()
  for other in "${!allowed[@]}"; do
    [[ $other == "$room"/* ]] && inner+=("--exclude-dir=${other#"$room"/}")
  done
  while IFS= read -r line; do
    file="${line%%:*}"
    path="$(sed -E 's/.*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$line")"
    target="$(roomOf "$path")"
    [[ $target == "$room" ]] && continue
    [[ $target == pipeline ]] && target="pipeline/?"
    case " $(tr '\n' ' ' <<<"${allowed[$room]}") " in
    *" $target "*) ;;
    *)
      echo "layering: $file includes from $target/: ${line#*:}"
      bad=1
      ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$room" "${inner[@]}" \
    --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inl' || true)
done

# Tools share code through host/ and host/toolkit only: an include of another tool's folder fails.
for tool in tools/*/; do
  tool=${tool%/}
  while IFS= read -r line; do
    file="${line%%:*}"
    path="$(sed -E 's/.*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$line")"
    other=${path#tools/}
    other="tools/${other%%/*}"
    [[ $other == "$tool" ]] && continue
    echo "layering: $file includes another tool's folder $other/ (share it through host/toolkit): ${line#*:}"
    bad=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"tools/[^/"]+/' "$tool" \
    --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inl' || true)
done
# The top folders as wholes: which top folder each one's includes reach. Two that reach each other, by
# any road, show as a circle here even when every room inside keeps to the table.
declare -A reaches=()
tops=()
for d in */; do
  d=${d%/}
  [[ $d == build* || $d == out || $d == dist ]] && continue
  tops+=("$d")
done
for top in "${tops[@]}"; do
  reaches[$top]=$(grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "$top" \
    --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.inl' 2>/dev/null |
    sed -E 's/.*"([^/]+)\/$/\1/' | sort -u | while read -r t; do
      [[ $t != "$top" && -d $t ]] && printf '%s ' "$t"
    done || true)
done
declare -A seen=()
path=()
walk() {
  local top=$1 next
  seen[$top]=open
  path+=("$top")
  for next in ${reaches[$top]:-}; do
    if [[ ${seen[$next]:-} == open ]]; then
      echo "layering: top folders include each other round a circle: ${path[*]} $next"
      bad=1
    elif [[ -z ${seen[$next]:-} ]]; then
      walk "$next"
    fi
  done
  unset 'path[${#path[@]}-1]'
  seen[$top]=done
}
for top in "${tops[@]}"; do [[ -n ${seen[$top]:-} ]] || walk "$top"; done

if ((bad)); then exit 1; fi
echo "layering: every include points down the rooms and the top folders, none round a circle, no tool into another"

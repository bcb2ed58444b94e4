#!/usr/bin/env bash
# Writes the benchmark levels: the first level widened to hold ITEMS edibles in piles of about 30
# on a grid (sushi, cookies and macarons in turn), one content folder per count, each pile laid
# out by nomfare-level. The levels keep the first level's areas, walls and character start, so the
# bot plays them as it plays the first level.
#
#   scripts/make-bench-levels.sh [--stacked] OUT_DIR NOMFARE_LEVEL [ITEMS...]
#                                                       (default: 30 300 1000 3000 20000)
#
# writes OUT_DIR/items-N/levels/Level_1.json for each N. With --stacked every pile is a column of
# 6 and all columns stand on one spot (the worst case for overlapping food), in
# OUT_DIR/stacked-N/levels/Level_1.json.
set -euo pipefail

stacked=0
if [ "${1:-}" = "--stacked" ]; then
  stacked=1
  shift
fi

if [ $# -lt 2 ]; then
  echo "usage: $0 OUT_DIR NOMFARE_LEVEL [ITEMS...]" >&2
  exit 2
fi
out=$1
tool=$2
shift 2
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(30 300 1000 3000 20000)

per_pile=30
spacing=6        # metres between pile centres (a pile of 30 is up to 4.5 m wide)
layout='{"kind": "Horizontal", "rowCount": 5, "xOffset": 0.1, "zOffset": 0.1}'
name=items
if [ "$stacked" -eq 1 ]; then
  per_pile=6
  spacing=0
  layout='{"kind": "Vertical"}'
  name=stacked
fi
kinds=(Sushi Cookie Macaron)

for items in "${counts[@]}"; do
  piles=$(( (items + per_pile - 1) / per_pile ))
  columns=1
  while [ $(( columns * columns )) -lt "$piles" ]; do columns=$(( columns + 1 )); done
  rows=$(( (piles + columns - 1) / columns ))
  # The piles fill x in [-half, half] and z from -4 down; the areas stay at z 10 to 12.
  half=$(( (columns - 1) * spacing / 2 ))
  depth=$(( (rows - 1) * spacing ))
  max_x=$(( half + 3 > 9 ? half + 3 : 9 ))
  min_x=$(( -max_x ))
  min_z=$(( depth + 7 > 14 ? -(depth + 7) : -14 ))
  max_z=14
  floor_x=$(( max_x - min_x + 2 ))
  floor_z=$(( max_z - min_z + 14 ))
  floor_cz=$(( (max_z + min_z) / 2 + 3 ))
  dir=$out/$name-$items/levels
  mkdir -p "$dir"
  file=$dir/Level_1.json
  {
    cat <<JSON
{
  "name": "1",
  "sky": {"top": "#5AA0F2", "horizon": "#CDE6FF", "bottom": "#F4F1E6"},
  "floor": {"position": [0, 0, $floor_cz], "size": [$floor_x, $floor_z], "color": "#E8D9B5"},
  "walls": [{"name": "Divider", "position": [0, 0.5, 0], "size": [6, 1, 0.5], "color": "#B0A890"}],
  "bounds": {"min": [$min_x, $min_z], "max": [$max_x, $max_z], "height": 3, "thickness": 0.5},
  "areas": {
    "exchange": {
      "position": [-6, 0, 10], "size": [4, 4], "rotationY": 0,
      "enterPoint": {"position": [-6, 0, 10], "rotationY": 0},
      "navigationTarget": [-6, 1.5, 10], "coinStartPoint": [-6, 1, 10],
      "coinSlots": [[-7.2, 0.2, 12.2], [-6.6, 0.2, 12.2], [-6.0, 0.2, 12.2], [-5.4, 0.2, 12.2], [-4.8, 0.2, 12.2]],
      "pointLabel": [-6, 2.5, 10]
    },
    "upgrade": {
      "position": [6, 0, 10], "size": [4, 4], "rotationY": 0,
      "enterPoint": {"position": [6, 0, 10], "rotationY": 0}, "navigationTarget": [6, 1.5, 10]
    },
    "nextLevel": {
      "position": [0, 0, 12], "size": [4, 3], "rotationY": 0,
      "enterPoint": {"position": [0, 0, 12], "rotationY": 0},
      "navigationTarget": [0, 1.5, 12], "walkTarget": [0, 0, 20]
    }
  },
  "piles": [
JSON
    left=$items
    for (( p = 0; p < piles; p++ )); do
      count=$(( left < per_pile ? left : per_pile ))
      left=$(( left - count ))
      x=$(( (p % columns) * spacing - half ))
      z=$(( -4 - (p / columns) * spacing ))
      kind=${kinds[$(( p % ${#kinds[@]} ))]}
      [ "$p" -eq 0 ] || echo ","
      printf '    {"name": "Pile%d", "edible": "%s", "position": [%d, 0, %d], "count": %d, ' "$p" "$kind" "$x" "$z" "$count"
      printf '"layout": %s}' "$layout"
    done
    cat <<JSON

  ],
  "character": {"start": {"position": [0, 0, -11], "rotationY": 0}}
}
JSON
  } > "$file"
  "$tool" "$file" --all > /dev/null
  echo "$file: $items items in $piles piles"
done

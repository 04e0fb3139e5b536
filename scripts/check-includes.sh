#!/usr/bin/env bash
# Fails when an include climbs: every folder of src/ (and every room of the report kit) may include
# only its own headers and those of the folders below it, and the program reaches into the kit only
# through the headers marked "Public API of the report kit". Run by ctest (IncludeDirections).
set -euo pipefail
cd "$(dirname "$0")/../src"

# What each folder may include besides itself (the order of docs/architecture.md).
declare -A allowed=(
  [platform]=""
  [core]="platform"
  [net]="platform core"
  [report]="platform"
  [print]="platform core net report"
  [templates]="platform core net print report"
  [preview]="platform core print report"
  [designer]="platform core net print report"
  [app]="platform core net print report templates preview designer"
)
# The kit's rooms from the bottom up; a room may include its own and lower ranks. Inside the
# designer: the document and its edits, then the views of it, then the designer widget that owns both.
room_rank() {
  case "$1" in
    report/model/*) echo 0 ;;
    report/layout/*) echo 1 ;;
    report/output/*) echo 2 ;;
    report/report.h | report/report.cpp) echo 3 ;;
    report/viewer/*) echo 4 ;;
    report/report_output.h | report/report_output.cpp) echo 5 ;;
    report/designer/report_designer.*) echo 8 ;;
    report/designer/design_canvas.* | report/designer/design_panels.* | report/designer/design_workspace.*) echo 7 ;;
    report/designer/*) echo 6 ;;
    *) echo "unknown" ;;
  esac
}

failures=0
fail() {
  echo "include climbs: $1"
  failures=$((failures + 1))
}

while IFS= read -r file; do
  folder=${file%%/*}
  while IFS= read -r target; do
    target_folder=${target%%/*}
    [ -n "${allowed[$target_folder]+set}" ] || continue # a system or third-party header
    if [ "$target_folder" != "$folder" ] && [[ " ${allowed[$folder]} " != *" $target_folder "* ]]; then
      fail "$file includes $target"
      continue
    fi
    if [ "$folder" = report ] && [ "$target_folder" = report ]; then
      from=$(room_rank "$file")
      to=$(room_rank "$target")
      if [ "$from" = unknown ] || [ "$to" = unknown ]; then
        fail "$file includes $target (a file outside the kit's rooms)"
      elif [ "$to" -gt "$from" ]; then
        fail "$file includes $target"
      fi
    elif [ "$target_folder" = report ]; then
      if ! head -n 3 "$target" | grep -q "Public API of the report kit"; then
        fail "$file includes $target, which is private to the report kit"
      elif [[ "$target" == report/designer/* ]] && [ "$folder" != designer ] && [ "$folder" != app ]; then
        fail "$file includes $target: only the program's windows use the kit's designer"
      fi
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find platform core net report print templates preview designer app -name '*.h' -o -name '*.cpp' | sort)

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) point the wrong way; see docs/architecture.md"
  exit 1
fi
echo "includes point down"

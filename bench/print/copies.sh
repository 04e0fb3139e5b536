#!/usr/bin/env bash
# Wall time of whole print jobs to PDF of the 10,000-row order, against the sample print service:
# the order once, in three captioned copies (the caption in the footer and the watermark: laid out
# once), and in three copies whose caption stands in a grid cell (each copy laid out on its own).
# Usage: bench/print/copies.sh [BUILD_DIR] [RUNS] (default build, 5). Prints one line a case: the
# pages written and the fastest and median wall time of RUNS runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/print/sample_service.sh
build=${1:-build}
runs=${2:-5}
work=$(mktemp -d)
trap 'kill "$service_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cp -r samples "$work/samples"
python3 - "$work/samples" <<'PY'
import json, sys
root = sys.argv[1]
base = json.load(open(root + "/templates/long_document.grf"))
copies = [{"caption": c} for c in ("第一联 存根", "第二联 客户", "第三联 财务")]
footer = base["pageFooter"]["controls"][1]
footer["text"] = "[#CopyCaption#] " + footer["text"]
shared = dict(base, copies=copies, watermark={"text": "[#CopyCaption#]", "opacity": 0.12})
json.dump(shared, open(root + "/templates/long_copies.grf", "w"), ensure_ascii=False, indent=2)
cell = json.loads(json.dumps(shared))
cell["detailGrid"]["columns"][0]["content"] = {"expression": "left(CopyCaption, 3) & itemno", "wordWrap": False}
json.dump(cell, open(root + "/templates/long_copies_cell.grf", "w"), ensure_ascii=False, indent=2)
with open(root + "/documents/templates.ini", "a") as ini:
    for printid, name in ((31, "long_copies.grf"), (32, "long_copies_cell.grf")):
        ini.write(f"\n[template.{printid}]\nprintid={printid}\nmodid=2012\nmenukind=5\nprintname={name}\nfile={name}\nsystem=0\n")
PY

start_sample_service "$build" "$work"

run() { # name printid menukind
  local pdf=$work/$1.pdf url="ZEVIdadudODADudadAzu:host=$host;prodid=1;opid=7;optype=1;modeid=2012;billid=9001;printid=$2;menukind=$3"
  local env=(VXPRINT_SECRET_CHAR=$key VXPRINT_TRUSTED_HOSTS=$host QT_QPA_PLATFORM=offscreen)
  local times=()
  env "${env[@]}" "$build/src/app/vxprint" --batch --data-dir="$work/vx" --output="$pdf" "$url" >/dev/null 2>&1 # warm
  for _ in $(seq "$runs"); do
    rm -f "$pdf"
    local t0 t1
    t0=$(date +%s%N)
    env "${env[@]}" "$build/src/app/vxprint" --batch --data-dir="$work/vx" --output="$pdf" "$url" >/dev/null 2>&1 ||
      { echo "$1: failed"; return; }
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000000)))
  done
  local sorted pages
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  printf '%-26s %6s pages  fastest %5d ms  median %5d ms\n' "$1" "$pages" "${sorted[0]}" "${sorted[$((runs / 2))]}"
}
run order_once 2 1
run three_copies_shared 31 5
run three_copies_cell 32 5

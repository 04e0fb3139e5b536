#!/usr/bin/env bash
# Whole-process time of a print job to PDF whose template names a page total many times: 2,000
# [#Sum(amount)#] in one page-footer Text box over a 20,000-row order (the box shows a sliver of
# the ~26,000-character text). Usage: bench/print/stall_template.sh [BUILD_DIR] [RUNS] (default
# build, 3). Prints the pages written, then one line a run: wall time and peak resident set.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/print/sample_service.sh
build=${1:-build}
runs=${2:-3}
work=$(mktemp -d)
trap 'kill "$service_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cp -r samples "$work/samples"
sed -i 's/repeat="10000"/repeat="20000"/' "$work/samples/documents/long_order_9001.xml"
text=$(printf '[#Sum(amount)#]%.0s' $(seq 2000))
jq --arg text "$text" '.pageFooter.controls += [{"type": "Text", "top": 1, "width": 186, "height": 6, "text": $text}]' \
  samples/templates/long_document.grf >"$work/samples/templates/long_document.grf"

start_sample_service "$build" "$work"

pdf=$work/stall.pdf
url="ZEVIdadudODADudadAzu:host=$host;prodid=1;opid=7;optype=1;modeid=2012;billid=9001;printid=2"
env=(VXPRINT_SECRET_CHAR=$key VXPRINT_TRUSTED_HOSTS=$host QT_QPA_PLATFORM=offscreen)
env "${env[@]}" "$build/src/app/vxprint" --batch --data-dir="$work/vx" --output="$pdf" "$url" >/dev/null 2>&1 # warm
echo "$(grep -c '/Type /Page\b' "$pdf" || true) pages"
for _ in $(seq "$runs"); do
  rm -f "$pdf"
  env "${env[@]}" /usr/bin/time -v "$build/src/app/vxprint" --batch --data-dir="$work/vx" --output="$pdf" "$url" \
    >/dev/null 2>"$work/time.txt" || { echo "failed"; tail -5 "$work/time.txt"; exit 1; }
  printf 'wall %s  peak %d MB\n' "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")" \
    $(($(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt") / 1024))
done

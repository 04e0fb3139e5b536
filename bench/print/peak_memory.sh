#!/usr/bin/env bash
# Peak memory of whole print jobs to PDF (/usr/bin/time -v), against the sample print service:
# the 10,000-row order, a 100,000-row order and 500,000 empty detail rows.
# Usage: bench/print/peak_memory.sh [BUILD_DIR] (default build). Prints one line a case:
# the case, the pages written, the peak resident set in MB and the wall time.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/print/sample_service.sh
build=${1:-build}
work=$(mktemp -d)
trap 'kill "$service_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cp -r samples "$work/samples"
docs=$work/samples/documents
sed -e 's/repeat="10000"/repeat="100000"/' -e 's/9001/9002/g' "$docs/long_order_9001.xml" >"$docs/long_order_9002.xml"
# 500,000 detail rows that hold nothing but the bill they belong to.
sed -e 's/9001/9003/g' "$docs/long_order_9001.xml" |
  awk '/<detail1_data/ { print "  <detail1_data repeat=\"500000\"><row><billid>9003</billid></row></detail1_data>"; skip = 1; next }
       skip && /<\/detail1_data>/ { skip = 0; next }
       !skip' >"$docs/empty_rows_9003.xml"

start_sample_service "$build" "$work"

run() { # name billid printid
  local pdf=$work/$1.pdf url="ZEVIdadudODADudadAzu:host=$host;prodid=1;opid=7;optype=1;modeid=2012;billid=$2;printid=$3"
  local env=(VXPRINT_SECRET_CHAR=$key VXPRINT_TRUSTED_HOSTS=$host QT_QPA_PLATFORM=offscreen)
  env "${env[@]}" "$build/src/app/vxprint" --batch --data-dir="$work/vx" --output="$pdf" "$url" >/dev/null 2>&1 # warm
  rm -f "$pdf"
  env "${env[@]}" /usr/bin/time -v "$build/src/app/vxprint" --batch --data-dir="$work/vx" --output="$pdf" "$url" \
    >/dev/null 2>"$work/time.txt" || { echo "$1: failed"; tail -5 "$work/time.txt"; return; }
  local kb wall pages
  kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  pages=$(grep -c '/Type /Page\b' "$pdf" || true)
  printf '%-22s %6s pages  peak %4d MB  %s\n' "$1" "$pages" $((kb / 1024)) "$wall"
}
run long_order_10000 9001 2
run long_order_100000 9002 2
run empty_rows_500000 9003 2

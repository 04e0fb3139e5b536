#!/usr/bin/env bash
# The main job in one step: build, start the sample print service on 127.0.0.1, and print the sample
# sales order as the web page would start the program. Leaves a PDF and prints its path.
#   scripts/demo.sh            print to a PDF (no window needed)
#   scripts/demo.sh --preview  open the preview window instead (needs a display)
#   DEMO_DIR=DIR               keep the PDF, the log and the service's data in DIR
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vxprint vxprint-service

out=${DEMO_DIR:-$(mktemp -d /tmp/vxprint-demo.XXXXXX)}
mkdir -p "$out"
key=5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B # the sample service's demo key

build/tools/print-service/vxprint-service --port=0 --data="$out/service" --key="$key" >"$out/service.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  grep -q '^listening on ' "$out/service.log" 2>/dev/null && break
  sleep 0.1
done
host=$(sed -n 's/^listening on //p' "$out/service.log" | head -1)
[ -n "$host" ] || { echo "The sample print service did not start:"; cat "$out/service.log"; exit 1; }
echo "Sample print service on $host (data in $out/service)"
# The program talks only to trusted print services; this run trusts the sample one.
export VXPRINT_TRUSTED_HOSTS=$host

launch="ZEVIdadudODADudadAzu:host=$host;prodid=1;accname=\\u6F14\\u793A\\u8D26\\u5957;opid=7;optype=1;modeid=2012;billid=1001;printid=1"
if [ "${1:-}" = "--preview" ]; then
  VXPRINT_SECRET_CHAR=$key build/src/app/vxprint --data-dir="$out" "${launch};isview=1"
  exit 0
fi
VXPRINT_SECRET_CHAR=$key build/src/app/vxprint --batch --data-dir="$out" --output="$out/sales-order-1001.pdf" "$launch"
echo "Printed the sample sales order: $out/sales-order-1001.pdf"
if command -v pdfinfo >/dev/null; then pdfinfo "$out/sales-order-1001.pdf" | grep -E '^(Pages|Page size):'; fi
echo "The program's log: $out/vxprint.log"

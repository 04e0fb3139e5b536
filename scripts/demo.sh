#!/usr/bin/env bash
# The main job in one step: build, then start the program as a web page would.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vxprint

out=${DEMO_DIR:-$(mktemp -d /tmp/vxprint-demo.XXXXXX)}
mkdir -p "$out"
# Printing arrives with the print job; until then the program starts in settings mode and logs its
# parameters.
build/src/app/vxprint --batch --data-dir="$out" \
  "ZEVIdadudODADudadAzu:host=127.0.0.1;prodid=1;opid=1;optype=3;modeid=2012;billid=1001"
echo "Started in settings mode; the log is $out/vxprint.log:"
cat "$out/vxprint.log"

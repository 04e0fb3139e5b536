#!/usr/bin/env bash
# Renders the PNG sizes of the icon from vxprint.svg (needs librsvg2-bin); run after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" vxprint.svg -o "vxprint-$size.png"
done

#!/usr/bin/env bash
# Builds the Debian package from build/ and checks it: its file list, lintian (errors fail, warnings
# are printed), desktop-file-validate on the system and the per-user desktop entry, and the package
# unpacked into a temporary root running --version, --doctor and the sample print.
# Usage: scripts/check-package.sh (after build/ has been configured and built).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build --target package >/dev/null
deb=$(ls -t build/vxprint_*.deb | head -1)
echo "== $deb"

work=$(mktemp -d /tmp/vxprint-package.XXXXXX)
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
cat "$work/files"
for f in ./usr/bin/vxprint ./usr/share/applications/vxprint.desktop ./usr/share/man/man1/vxprint.1.gz \
         ./usr/share/icons/hicolor/scalable/apps/vxprint.svg ./usr/share/icons/hicolor/48x48/apps/vxprint.png \
         ./usr/share/doc/vxprint/copyright ./usr/share/doc/vxprint/changelog.Debian.gz; do
  grep -qx "$f" "$work/files" || { echo "missing from the package: $f"; exit 1; }
done
if grep -q 'vxprint-service' "$work/files"; then echo "the sample print service must not be packaged"; exit 1; fi
dpkg-deb -f "$deb" Depends | grep -q 'fonts-wqy-microhei' || { echo "no font dependency"; exit 1; }

echo "== lintian"
lintian_out=$(lintian --allow-root "$deb" 2>&1 || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if echo "$lintian_out" | grep -q '^E:'; then echo "lintian reports errors"; exit 1; fi

echo "== desktop entries"
dpkg -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/vxprint.desktop"
grep -qx 'Exec=/usr/bin/vxprint %u' "$work/root/usr/share/applications/vxprint.desktop"
HOME=$work/home XDG_DATA_HOME=$work/home/share XDG_CONFIG_HOME=$work/home/config \
  "$work/root/usr/bin/vxprint" --register --batch --data-dir="$work/data" 2>/dev/null
desktop-file-validate "$work/home/share/applications/vxprint-url-handler.desktop"
echo "both valid"

echo "== the unpacked program"
exe=$work/root/usr/bin/vxprint
"$exe" --version
set +e
"$exe" --doctor --data-dir="$work/data" >"$work/doctor.out"
status=$?
set -e
cat "$work/doctor.out"
if [ "$status" -gt 1 ] || ! grep -q '^[✓✗] ' "$work/doctor.out"; then echo "--doctor failed (status $status)"; exit 1; fi

key=5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B
build/tools/print-service/vxprint-service --port=0 --bind=127.0.0.1 --data="$work/service" --key="$key" \
  >"$work/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 100); do grep -q '^listening on ' "$work/service.out" && break; sleep 0.1; done
host=$(sed -n 's/^listening on //p' "$work/service.out" | head -1)
[ -n "$host" ] || { echo "the sample print service did not start"; cat "$work/service.out"; exit 1; }
VXPRINT_SECRET_CHAR=$key "$exe" --batch --data-dir="$work/data" --output="$work/order.pdf" \
  "ZEVIdadudODADudadAzu:host=$host;prodid=1;accname=\\u6F14\\u793A\\u8D26\\u5957;opid=7;optype=1;modeid=2012;billid=1001;printid=1"
pdftotext "$work/order.pdf" "$work/order.txt"
grep -q '销售订单' "$work/order.txt" || { echo "the sample print has no sales order"; exit 1; }
echo "sample print: $(pdfinfo "$work/order.pdf" | grep '^Pages:')"
echo "== package checks passed"

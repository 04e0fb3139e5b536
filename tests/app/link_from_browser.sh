#!/usr/bin/env bash
# A print link handed over as a browser does on Linux reaches the program: after `vxprint --register`
# in a fresh HOME, `xdg-open` (generic mode: no desktop environment) of a link with the scheme in
# lower case and "\" sent as %5C starts the program, which fetches the sample order from the sample
# print service on 127.0.0.1 and opens its preview window on an Xvfb display.
# Usage: link_from_browser.sh VXPRINT VXPRINT_SERVICE. Exit 77 (skipped) without xdg-utils, Xvfb or x11-utils.
set -uo pipefail
vxprint=$1 service=$2
for tool in xdg-open xdg-mime Xvfb xwininfo xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (needs xdg-utils, xvfb and x11-utils)"
    exit 77
  fi
done

work=$(mktemp -d /tmp/vxprint-link.XXXXXX)
started=()
cleanup() {
  for pid in "${started[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/*.out "$work"/opt/vxprint/vxprint.log; do [ -f "$f" ] && { echo "--- $f"; tail -20 "$f"; }; done; exit 1; }

# A new user without a desktop environment.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
key=5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B
export VXPRINT_SECRET_CHAR=$key

# The program in a folder of its own: that folder is then its data folder, with its log.
mkdir -p "$work/opt/vxprint" && cp "$vxprint" "$work/opt/vxprint/vxprint"

setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.out" 2>&1 &
started+=($!)
"$service" --port=0 --bind=127.0.0.1 --data="$work/service" --key="$key" >"$work/service.out" 2>&1 &
started+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && grep -q '^listening on ' "$work/service.out" && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
host=$(sed -n 's/^listening on //p' "$work/service.out" | head -1)
[ -n "$host" ] || fail "the sample print service did not start"

"$work/opt/vxprint/vxprint" --register --batch >"$work/register.out" 2>&1 || fail "--register failed"
entry=$XDG_DATA_HOME/applications/vxprint-url-handler.desktop
grep -qx "Exec=$work/opt/vxprint/vxprint %u" "$entry" || fail "unexpected Exec line: $(grep ^Exec "$entry")"
[ "$(xdg-mime query default x-scheme-handler/zevidadudodadudadazu)" = vxprint-url-handler.desktop ] ||
  fail "xdg-mime does not name the registered entry"

link="zevidadudodadudadazu:host=$host;prodid=1;accname=%5Cu6F14%5Cu793A%5Cu8D26%5Cu5957;opid=7;optype=1;modeid=2012;billid=1001;printid=1;isview=1"
setsid xdg-open "$link" >"$work/xdg-open.out" 2>&1 &
opener=$!
started+=($opener)

# The preview window (title 打印预览) appears once the order has been fetched and laid out.
preview=
for _ in $(seq 150); do
  for id in $(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*"vxprint" "vxprint".*/\1/p'); do
    if LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q '= "打印预览'; then preview=$id; break 2; fi
  done
  kill -0 "$opener" 2>/dev/null || fail "xdg-open ended before a preview window appeared: $(cat "$work/xdg-open.out")"
  sleep 0.1
done
if [ -z "$preview" ]; then
  xwininfo -root -tree | grep vxprint
  for id in $(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) .*"vxprint" "vxprint".*/\1/p'); do
    LC_ALL=C.UTF-8 xprop -id "$id" _NET_WM_NAME WM_NAME
  done
  fail "no preview window within 15 seconds"
fi

grep -q 'billid=1001' "$work/opt/vxprint/vxprint.log" || fail "the program's log does not show the link's billid"
grep -q 'accname=演示账套' "$work/opt/vxprint/vxprint.log" || fail "the %5C escapes did not arrive as \\u escapes"
grep -q 'doGetPrintData' "$work/service/requests.log" || fail "the sample print service got no print-data request"
echo "PASS: xdg-open reached $work/opt/vxprint/vxprint; preview window $preview"

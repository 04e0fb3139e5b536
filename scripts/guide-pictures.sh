#!/usr/bin/env bash
# Remakes the pictures of the user guide (docs/guide/images/) from the program's real windows: builds
# the program and the sample print service, starts the service on 127.0.0.1, opens each window on a
# private X server (Xvfb) in Chinese with the sample data, drives it with xdotool to the state the
# page shows, and writes each window as an optimised PNG.
#   scripts/guide-pictures.sh            all pictures
#   scripts/guide-pictures.sh NAME...    only these (e.g. settings preview)
#   BUILD_DIR=DIR                        the build tree to use (default build/)
#   KEEP=1                               keep the work folder (logs, raw pictures) and print its path
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
images=$repo/docs/guide/images
build=${BUILD_DIR:-$repo/build}

# The tools this script needs beyond the build's own (scripts/setup.sh installs those).
need=()
for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick optipng:optipng pngquant:pngquant xprop:x11-utils; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

scripts/setup.sh
work_build_log=$(mktemp /tmp/vxprint-guide-build.XXXXXX)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target vxprint vxprint-service >"$work_build_log" 2>&1 ||
  { cat "$work_build_log"; exit 1; }
exe=$build/src/app/vxprint
rm -f "$work_build_log"

work=$(mktemp -d /tmp/vxprint-guide.XXXXXX)
pids=()
xvfb_pid=
service_pid=
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$service_pid" ]; then
    kill -CONT "$service_pid" 2>/dev/null || true
    kill "$service_pid" 2>/dev/null || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null || true
  if [ -n "${KEEP:-}" ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "guide-pictures: $*" >&2
  exit 1
}

# A private X server on a free display, far above the low numbers that tests running beside this
# script take with -displayfd (two servers racing for one number lose each other's clients).
display=
for n in $(shuf -i 300-899 -n 30); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$n" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
  if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then display=$n; break; fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$display

# The program as a Chinese office desktop runs it (LANG given to the program only: the tools here
# may lack that locale), in a home and data folder of this run's own.
export QT_QPA_PLATFORM=xcb
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=C.UTF-8
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
data=$work/data
mkdir -p "$data"

key=5A3C9E1B7D2F4A6C8E0B1D3F5A7C9E2B # the sample service's demo key
"$build/tools/print-service/vxprint-service" --port=0 --bind=127.0.0.1 --data="$work/service" --key="$key" \
  >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do grep -q '^listening on ' "$work/service.log" 2>/dev/null && break; sleep 0.1; done
host=$(sed -n 's/^listening on //p' "$work/service.log" | head -1)
[ -n "$host" ] || fail "the sample print service did not start: $(cat "$work/service.log")"
# The settings an office has: the service's key and the service trusted in the user's system.ini.
printf '[VXPRINT]\nsecret_char=%s\ntrusted_hosts=%s\n' "$key" "$host" >"$data/system.ini"

launch="ZEVIdadudODADudadAzu:host=$host;prodid=1;accname=\\u6F14\\u793A\\u8D26\\u5957;opid=7"
print_url="$launch;optype=1;modeid=2012;billid=1001;printid=1"
list_url="$launch;optype=2;modeid=2012;menukind=1"

# Starts the program in the background with the given arguments; its pid goes to $app.
app=
start() {
  LANG=zh_CN.UTF-8 "$exe" --data-dir="$data" "$@" >>"$work/vxprint.out" 2>&1 &
  app=$!
  pids+=("$app")
}
# Ends the program started last and waits for it.
stop() {
  [ -n "$app" ] || return 0
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
}
# The id of the program's visible window whose title matches $1 (an extended regular expression),
# waiting up to 30 s. Titles are read as UTF-8 (_NET_WM_NAME): xdotool's own name search cannot
# match Chinese titles without a Chinese locale.
window() {
  local id name
  for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tac); do
      name=$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
      if echo "$name" | grep -qE -- "$1"; then
        echo "$id"
        return 0
      fi
    done
    kill -0 "$xvfb_pid" 2>/dev/null || fail "the X server ended (see $work/xvfb.log)"
    kill -0 "$app" 2>/dev/null || fail "the program ended before a window named '$1' showed (see $work/vxprint.out)"
    sleep 0.2
  done
  fail "no window named '$1' appeared within 30 s (see $work/vxprint.out)"
}
# Lets the window finish painting (a busy machine may be slow).
settle() { sleep "${1:-1.5}"; }
# Clicks at X,Y inside window $1.
click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  settle 0.7
}
# Presses key $2 in window $1 (given the focus first: there is no window manager to give it).
key() {
  xdotool windowfocus "$1" 2>/dev/null || true
  sleep 0.3
  xdotool key "$2"
  settle 0.7
}
# Makes window $1 $2 by $3 pixels at the screen's top left (there is no window manager to maximise it).
size() {
  xdotool windowmove "$1" 0 0 windowsize "$1" "$2" "$3"
  settle
}
# Writes window $1 as docs/guide/images/$2.png, reduced to a palette and optimised.
shot() {
  local id=$1 name=$2
  import -window "$id" "$work/$name.png" || fail "cannot capture $name"
  pngquant --force --skip-if-larger --quality=70-95 --strip --output "$work/$name.q.png" "$work/$name.png" 2>/dev/null ||
    cp "$work/$name.png" "$work/$name.q.png"
  optipng -quiet -o2 -strip all "$work/$name.q.png"
  mkdir -p "$images"
  cp "$work/$name.q.png" "$images/$name.png"
  echo "$name.png $(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}') $(stat -c %s "$images/$name.png") bytes"
}

wanted() { [ -z "$selection" ] || [[ "$selection" == *" $1 "* ]]; }
selection=" $* "
[ $# -eq 0 ] && selection=

# --- pictures, one function each; each leaves no window behind ---

pic_settings() {
  # Registered for this user, as after the package or --register.
  LANG=zh_CN.UTF-8 "$exe" --data-dir="$data" --register --batch >/dev/null 2>&1 || true
  start
  local w
  w=$(window 'Tremvo')
  settle 3 # the checks run once the panel shows
  shot "$w" settings
  stop
}

pic_trust() {
  # A service not yet trusted: the question before anything is sent.
  local ini=$data/system.ini
  cp "$ini" "$work/system.ini.kept"
  printf '[VXPRINT]\nsecret_char=%s\n' "$key" >"$ini"
  start "$list_url"
  local w
  w=$(window '信任打印服务')
  settle
  shot "$w" trust-question
  stop
  cp "$work/system.ini.kept" "$ini"
}

pic_progress() {
  # The service held still, so the progress window shows the data on their way.
  kill -STOP "$service_pid"
  start "$print_url"
  local w
  w=$(window '销售订单')
  settle 3
  shot "$w" print-progress
  stop
  kill -CONT "$service_pid"
}

pic_preview() {
  start "$print_url;isview=1"
  local w
  w=$(window '打印预览')
  size "$w" 1000 760
  settle 2
  shot "$w" preview
  stop
}

pic_list() {
  start "$list_url"
  local w
  w=$(window '销售订单-Design')
  settle 2
  shot "$w" template-list
  stop
}

pic_error() {
  # A print service that does not answer (nothing listens on port 1): the error box.
  VXPRINT_TRUSTED_HOSTS='127.0.0.1:*' start "${print_url/host=$host/host=127.0.0.1:1}"
  local w
  w=$(window '^错误')
  settle
  shot "$w" error-box
  stop
}

# The template list's buttons, in the list window's own coordinates (it has a fixed size).
btn_new="500 92"
btn_edit="500 133"
btn_restore="500 219"
btn_import="500 262"
first_row="100 121"

# One selection dialog: $1 the list's button, $2 the dialog's caption, $3 the picture.
selection_dialog() {
  start "$list_url"
  local w d
  w=$(window '销售订单-Design')
  settle
  # shellcheck disable=SC2086 # the coordinates are two words
  click "$w" $1
  d=$(window "^$2")
  settle
  shot "$d" "$3"
  stop
}
pic_new() { selection_dialog "$btn_new" New select-new; }
pic_restore() { selection_dialog "$btn_restore" Recover select-restore; }
pic_import() { selection_dialog "$btn_import" Leading-In select-import; }

# The designer as the list's Edit opens it on the sample sales order, 1200 by 820 pixels; its id goes
# to $designer. Coordinates below are in that window.
designer=
open_designer() {
  start "$list_url"
  local w
  w=$(window '销售订单-Design')
  settle
  # shellcheck disable=SC2086
  click "$w" $first_row
  # shellcheck disable=SC2086
  click "$w" $btn_edit
  designer=$(window '^销售订单 - ')
  size "$designer" 1200 820
  settle 2
}

pic_designer() {
  open_designer
  click "$designer" 310 227 # the order number's field box in the report header
  shot "$designer" designer
  click "$designer" 966 52 # the tab 字段与参数
  shot "$designer" designer-fields
  click "$designer" 100 804 # the tab 预览
  click "$designer" 290 57  # its bill id: the sample order 1001 instead of made-up rows
  xdotool type 1001
  xdotool key Return
  settle 3
  shot "$designer" designer-preview
  stop
}

pic_unsent() {
  # Saved in the designer, the upload declined, the designer closed: the copy kept.
  open_designer
  local q
  key "$designer" ctrl+s
  q=$(window '询问')
  settle
  key "$q" n
  key "$designer" Escape
  q=$(window '提示')
  settle
  shot "$q" unsent-copy
  stop
}

for pic in settings trust progress preview error list new restore import designer unsent; do
  if wanted "$pic"; then "pic_$pic"; fi
done
du -sh "$images"

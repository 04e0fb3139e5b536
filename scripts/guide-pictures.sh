#!/usr/bin/env bash
# Remakes the pictures of the user guide (docs/guide/images/) from the program's real windows: builds
# the program and the sample print service, starts the service on 127.0.0.1, opens each window on a
# private X server (Xvfb) in Chinese with the sample data, drives it with xdotool to the state the
# page shows, and writes each window as an optimised PNG. It finds what it clicks by name through the
# accessibility bus (scripts/guide_a11y.py), so a moved button is still found.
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
for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick optipng:optipng pngquant:pngquant xprop:x11-utils \
  dbus-daemon:dbus-daemon /usr/libexec/at-spi-bus-launcher:at-spi2-core /usr/sbin/cupsd:cups-daemon \
  /usr/sbin/lpadmin:cups-client; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || need+=(python3-pyatspi)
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
helpers=() # the buses and the print system, ended after the program
xvfb_pid=
service_pid=
cleanup() {
  local pid
  for pid in "${pids[@]}" "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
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
  # What the program showed, by name: to find what a renamed widget is called now.
  if [ -n "${app:-}" ] && kill -0 "$app" 2>/dev/null &&
    /usr/bin/python3 "$repo/scripts/guide_a11y.py" dump "$app" >"$work/widgets.txt" 2>&1; then
    echo "guide-pictures: the program's widgets then: $work/widgets.txt (KEEP=1 keeps it)" >&2
  fi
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

# A session bus of this run's own with the accessibility bus on it: Qt tells it each widget's name
# and place, which scripts/guide_a11y.py reads to find what to click.
read -r bus_address bus_pid < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 |
  paste -s -d ' ')
[ -n "$bus_pid" ] || fail "dbus-daemon did not start"
helpers+=("$bus_pid")
export DBUS_SESSION_BUS_ADDRESS=$bus_address
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
helpers+=($!)
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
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

# A print system of this run's own with one printer, Finance, and its offset in the settings, so the
# settings panel shows a printer's offset row filled in. The printer is never printed to.
cups=$work/cups
mkdir -p "$cups/conf" "$cups/spool" "$cups/cache" "$cups/state" "$cups/logs"
printf 'Listen %s/cups.sock\nLogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n' \
  "$cups" >"$cups/conf/cupsd.conf"
printf 'ServerRoot %s/conf\nRequestRoot %s/spool\nCacheDir %s/cache\nStateDir %s/state\nTempDir %s/spool\nErrorLog %s/logs/error_log\nAccessLog %s/logs/access_log\nPageLog %s/logs/page_log\nSandboxing relaxed\n' \
  "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" "$cups" >"$cups/conf/cups-files.conf"
/usr/sbin/cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" >"$cups/logs/cupsd.out" 2>&1 &
helpers+=($!)
for _ in $(seq 100); do [ -S "$cups/cups.sock" ] && break; sleep 0.1; done
export CUPS_SERVER=$cups/cups.sock
# Only the settings pictures need it: the others are taken without it when it cannot start here.
cups_failure=
{ lpadmin -p Finance -v ipp://127.0.0.1:9/ipp/print -E && lpadmin -d Finance; } >"$cups/logs/lpadmin.out" 2>&1 ||
  cups_failure="the private print system did not take a printer: $(cat "$cups/logs/lpadmin.out" "$cups/logs/error_log" 2>/dev/null)"
printf '[PrinterOffsets]\nFinance=1.5,-0.7\n' >>"$data/system.ini"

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
# Widgets by name, through the accessibility bus (scripts/guide_a11y.py; "dump PID" lists the names).
a11y() { /usr/bin/python3 "$repo/scripts/guide_a11y.py" "$@"; }
# "X Y W H" on the screen of the program's showing widget named $1 (of role $2 when given).
place() {
  a11y find "$app" "$@" ||
    fail "no widget named '$1'${2:+ ($2)} showed"
}
# Clicks the middle of the widget named $1 (role $2).
press() {
  local at x y w h
  at=$(place "$@") || exit 1
  read -r x y w h <<<"$at"
  xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click 1
  settle 0.7
}
# Writes window $1 as docs/guide/images/$2.png, reduced to a palette and optimised.
shot() {
  local id=$1 name=$2
  import -window "$id" "$work/$name.png" || fail "cannot capture $name"
  finish "$name" "$(xwininfo -id "$id" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')"
}
# Writes the screen's area W x H at X,Y ($2..$5) as docs/guide/images/$1.png: a window with the menu
# open over it, or a part of a window.
shot_area() {
  local name=$1
  import -window root -crop "$4x$5+$2+$3" +repage "$work/$name.png" || fail "cannot capture $name"
  finish "$name" "$4x$5"
}
finish() {
  local name=$1
  pngquant --force --skip-if-larger --quality=70-95 --strip --output "$work/$name.q.png" "$work/$name.png" 2>/dev/null ||
    cp "$work/$name.png" "$work/$name.q.png"
  optipng -quiet -o2 -strip all "$work/$name.q.png"
  mkdir -p "$images"
  cp "$work/$name.q.png" "$images/$name.png"
  echo "$name.png $2 $(stat -c %s "$images/$name.png") bytes"
}

wanted() { [ -z "$selection" ] || [[ "$selection" == *" $1 "* ]]; }
selection=" $* "
[ $# -eq 0 ] && selection=

# --- pictures, one function each; each leaves no window behind ---

pic_settings() {
  [ -z "$cups_failure" ] || fail "$cups_failure"
  # Registered for this user, as after the package or --register.
  LANG=zh_CN.UTF-8 "$exe" --data-dir="$data" --register --batch >/dev/null 2>&1 || true
  start
  local w at x y w_ h label button top bottom
  w=$(window 'Tremvo')
  settle 3 # the checks run once the panel shows
  shot "$w" settings
  # The printer offset row alone, the width of the panel.
  label=$(place '打印机偏移：' label) || exit 1
  button=$(place '打印校准页' 'push button') || exit 1
  read -r x y w_ h <<<"$(xwininfo -id "$w" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')"
  read -r _ top _ bottom < <(printf '%s\n%s\n' "$label" "$button" |
    awk '{t = $2; b = $2 + $4; if (NR == 1 || t < mt) mt = t; if (b > mb) mb = b} END{print 0, mt, 0, mb}')
  shot_area settings-offset "$x" "$((top - 8))" "$w_" "$((bottom - top + 16))"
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

# One selection dialog: $1 the list's button, $2 the dialog's caption, $3 the picture.
selection_dialog() {
  start "$list_url"
  local d
  window '销售订单-Design' >/dev/null
  settle
  press "$1" 'push button'
  d=$(window "^$2")
  settle
  shot "$d" "$3"
  stop
}
pic_new() { selection_dialog 新增 New select-new; }
pic_restore() { selection_dialog 恢复 Recover select-restore; }
pic_import() { selection_dialog 导入 Leading-In select-import; }

# The designer, 1200 by 820 pixels; its window goes to $designer.
designer=
# As the list's Edit opens it on the sample sales order (the document's fields fetched from the
# service for the palette).
open_designer() {
  start "$list_url"
  window '销售订单-Design' >/dev/null
  settle
  press 销售订单 'table cell' # the list's first template
  press 编辑 'push button'
  designer=$(window '^销售订单 - ')
  size "$designer" 1200 820
  settle 2
}
# As `vxprint --design=FILE --sample=DOC` opens it on a copy of sample template $1 with the rows
# of sample document $2.
open_design_file() {
  cp "$repo/samples/templates/$1" "$work/$1"
  start --design="$work/$1" --sample="$repo/samples/documents/$2"
  designer=$(window "^$1 - ")
  size "$designer" 1200 820
  settle 2
}
# "X Y W H" of the widget named $1 (role $2) in the list or table whose column header is named $3
# ($4 = value: of the cell after it, a property's value beside its name), turning the mouse wheel
# just under that header while it is scrolled out of view.
scroll_to() {
  local at x y w h flags=(--once)
  [ "${4:-}" = value ] && flags+=(--next)
  for _ in $(seq 15); do
    if at=$(a11y find "${flags[@]}" "$app" "$1" "$2"); then
      echo "$at"
      return 0
    fi
    at=$(place "$3" 'table column header') || exit 1
    read -r x y w h <<<"$at"
    xdotool mousemove "$((x + w / 2))" "$((y + h + 12))" click --repeat 3 5 # the wheel, down
    sleep 0.4
  done
  fail "'$1' did not come into view"
}
# Double-clicks the row of the fields panel named $1.
press_field() {
  local at x y w h
  at=$(scroll_to "$1" 'table cell' 数据库字段) || exit 1
  read -r x y w h <<<"$at"
  xdotool mousemove "$((x + w / 2))" "$((y + h / 2))" click --repeat 2 --delay 100 1
  settle 0.7
}
# Clicks the value of the selected item's property named $1: the middle of its editor ($2 = right:
# its right end, where a "…" or "fx" button sits; $2 = none: no click, only scrolled into view).
press_value() {
  local at x y w h
  at=$(scroll_to "$1" 'table cell' 属性 value) || exit 1
  [ "${2:-}" = none ] && return 0
  read -r x y w h <<<"$at"
  if [ "${2:-}" = right ]; then x=$((x + w - 12)); else x=$((x + w / 2)); fi
  xdotool mousemove "$x" "$((y + h / 2))" click 1
  settle 0.7
}

pic_designer() {
  open_designer
  press 对象 'page tab'
  press 报表头 'table cell'
  xdotool key Right # opened in the tree
  settle 0.7
  press '字段 「[m_billcode]」' 'table cell' # the order number's field box in the report header
  shot "$designer" designer
  press 预览 'page tab'
  local at x y w h
  at=$(place '预览单据：' label) || exit 1 # its bill id, right of it: the sample order 1001
  read -r x y w h <<<"$at"
  xdotool mousemove "$((x + w + 40))" "$((y + h / 2))" click 1
  xdotool type 1001
  xdotool key Return
  settle 3
  shot "$designer" designer-preview
  stop
}

pic_palette() {
  # New (Ctrl+N): A5 landscape, titled; then the document's fields double-clicked in the palette.
  open_designer
  key "$designer" ctrl+n
  local d
  d=$(window '^新建模板')
  xdotool windowfocus "$d"
  sleep 0.3
  xdotool key Down Down Tab # A4 portrait, A4 landscape, A5 landscape; then the title
  # Typed slowly, and after a throwaway letter: xdotool maps each Chinese character to a spare key
  # first, and the program can miss the first character typed right after the change.
  xdotool type --delay 150 'x'
  xdotool key BackSpace
  xdotool type --delay 150 '送货单'
  settle
  shot "$d" designer-new
  key "$d" Return
  press '字段与参数' 'page tab'
  local field
  for field in 订单号 订单日期 客户名称 联系人; do press_field "$field"; done
  # The grid chosen, so that the row fields become its columns.
  press 对象 'page tab'
  press 明细网格 'table cell'
  press '字段与参数' 'page tab'
  for field in 序号 物料名称 规格型号 数量 金额; do press_field "$field"; done
  xdotool key Home # the palette from its top again
  # The last column (金额, selected) totalled: its Total row's list, one down from none to Sum.
  press_value 合计
  xdotool key Down Return
  settle
  shot "$designer" designer-fields
  stop
}

pic_groups() {
  # The fee list: one group by bill, its strips around the grid, the Groups menu open.
  open_design_file fee_list.grf fee_list_2057.xml
  press '分组头 1' 'table cell' # its properties: the section's, then the group's
  press_value 每组另起一页 none
  press 分组 'push button'
  local x y w h
  read -r x y w h <<<"$(xwininfo -id "$designer" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')"
  shot_area designer-groups "$x" "$y" "$w" "$h"
  xdotool key Escape
  stop
}

pic_formats() {
  # The marked sales order: the 说明 column's expression in its editor, the 金额 column's rules.
  open_design_file sales_order_marked.grf sales_order_1001.xml
  press 对象 'page tab'
  press 明细网格 'table cell'
  xdotool key Right # its columns shown in the tree
  settle 0.7
  press '列 7 「说明」' 'table cell'
  press_value 内容表达式 right # its fx
  local d
  d=$(window '^表达式')
  settle
  shot "$d" designer-expression
  key "$d" Escape
  press '列 6 「金额」' 'table cell'
  press_value 条件格式 # its button: "规则：2 条…"
  d=$(window '^条件格式')
  settle
  shot "$d" designer-rules
  key "$d" Escape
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

for pic in settings trust progress preview error list new restore import designer palette groups formats unsent; do
  if wanted "$pic"; then "pic_$pic"; fi
done
du -sh "$images"

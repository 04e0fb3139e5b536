#!/usr/bin/env bash
# Builds the Debian package from build/ and checks it: its file list and manual page, lintian (errors
# fail, warnings are printed), desktop-file-validate on the system and the per-user desktop entry, the
# package unpacked into a temporary root running --version, --doctor and the sample print (and
# writing nothing into that root, for root too), and, as root, the package installed with apt,
# run, removed and purged, leaving nothing behind outside the users' folders.
# Usage: scripts/check-package.sh (after build/ has been configured and built).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build --target package >/dev/null
deb=$(ls -t build/vxprint_*.deb | head -1)
echo "== $deb"

work=$(mktemp -d /tmp/vxprint-package.XXXXXX)
service_pid=
installed=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
  # A check that failed half-way still leaves the machine as it found it.
  [ -n "$installed" ] && apt-get -y -q purge vxprint >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
cat "$work/files"
for f in ./usr/bin/vxprint ./usr/share/applications/vxprint.desktop ./usr/share/man/man1/vxprint.1.gz \
         ./usr/share/icons/hicolor/scalable/apps/vxprint.svg ./usr/share/icons/hicolor/48x48/apps/vxprint.png \
         ./usr/share/doc/vxprint/copyright ./usr/share/doc/vxprint/changelog.Debian.gz ./etc/vxprint/system.ini \
         ./usr/share/doc/vxprint/guide/index.html; do
  grep -qx "$f" "$work/files" || { echo "missing from the package: $f"; exit 1; }
done
dpkg-deb -I "$deb" conffiles | grep -qx /etc/vxprint/system.ini || { echo "/etc/vxprint/system.ini is no conffile"; exit 1; }
if grep -q 'vxprint-service' "$work/files"; then echo "the sample print service must not be packaged"; exit 1; fi
dpkg-deb -f "$deb" Depends | grep -q 'fonts-wqy-microhei' || { echo "no font dependency"; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' || { echo "no dependency on Qt's translations"; exit 1; }

echo "== manual page"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/vxprint.1.gz | gzip -d >"$work/vxprint.1"
[ "$(grep -c '^\.SH DESCRIPTION' "$work/vxprint.1")" = 1 ] || { echo "the manual page has more than one DESCRIPTION"; exit 1; }
# An installed system has no copy of the repository.
if grep -nE 'samples/|tests/|tools/' "$work/vxprint.1"; then echo "the manual page names repository files"; exit 1; fi
echo "one description, no repository paths"

echo "== lintian"
lintian_out=$(lintian --allow-root "$deb" 2>&1 || true)
[ -n "$lintian_out" ] && echo "$lintian_out"
if echo "$lintian_out" | grep -q '^E:'; then echo "lintian reports errors"; exit 1; fi

echo "== desktop entries"
dpkg -x "$deb" "$work/root"
tree() { (cd "$1" && find . | LC_ALL=C sort); }
tree "$work/root" >"$work/root.files"
desktop-file-validate "$work/root/usr/share/applications/vxprint.desktop"
grep -qx 'Exec=/usr/bin/vxprint %u' "$work/root/usr/share/applications/vxprint.desktop"
HOME=$work/home XDG_DATA_HOME=$work/home/share XDG_CONFIG_HOME=$work/home/config \
  "$work/root/usr/bin/vxprint" --register --batch --data-dir="$work/data" 2>/dev/null
desktop-file-validate "$work/home/share/applications/vxprint-url-handler.desktop"
echo "both valid"

echo "== the user guide"
# Every page of docs/guide/ but the maintainers' README, as HTML, and every picture and page they
# name is in the package (the settings panel's Help opens index.html).
guide=$work/root/usr/share/doc/vxprint/guide
for page in docs/guide/*.md; do
  name=$(basename "$page" .md)
  [ "$name" = README ] && continue
  [ -s "$guide/$name.html" ] || { echo "the guide's page $name.html is not in the package"; exit 1; }
done
[ ! -e "$guide/README.html" ] || { echo "the maintainers' README is packaged with the guide"; exit 1; }
for target in $(grep -ohE '(src|href)="[^"#:]+' "$guide"/*.html | sed 's/^[a-z]*="//' | sort -u); do
  [ -f "$guide/$target" ] || { echo "the guide names $target, which is not in the package"; exit 1; }
done
echo "$(ls "$guide"/*.html | wc -l) pages, $(ls "$guide"/images | wc -l) pictures, $(du -sk "$guide" | cut -f1) KiB"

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
export VXPRINT_TRUSTED_HOSTS=$host # the program talks only to trusted print services
VXPRINT_SECRET_CHAR=$key "$exe" --batch --data-dir="$work/data" --output="$work/order.pdf" \
  "ZEVIdadudODADudadAzu:host=$host;prodid=1;accname=\\u6F14\\u793A\\u8D26\\u5957;opid=7;optype=1;modeid=2012;billid=1001;printid=1"
pdftotext "$work/order.pdf" "$work/order.txt"
grep -q '销售订单' "$work/order.txt" || { echo "the sample print has no sales order"; exit 1; }
echo "sample print: $(pdfinfo "$work/order.pdf" | grep '^Pages:')"

# The program from the package: a sample print and --doctor without --data-dir, by the user running
# this (root in CI) with a fresh HOME. Its files go to the per-user folders there, never beside it.
# $1: the program, $2: the HOME to use.
run_without_data_dir() {
  local program=$1 home=$2 status
  mkdir -p "$home"
  set +e
  env -u XDG_STATE_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" VXPRINT_SECRET_CHAR=$key \
    "$program" --batch --output="$home/order.pdf" \
    "ZEVIdadudODADudadAzu:host=$host;prodid=1;accname=\\u6F14\\u793A\\u8D26\\u5957;opid=7;optype=1;modeid=2012;billid=1001;printid=1"
  status=$?
  env -u XDG_STATE_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" "$program" --doctor >"$home/doctor.out"
  set -e
  [ "$status" = 0 ] && [ -s "$home/order.pdf" ] || { echo "$program: the sample print failed (status $status)"; exit 1; }
  [ -s "$home/.local/state/vxprint/vxprint.log" ] || { echo "$program: no log in $home/.local/state/vxprint/"; exit 1; }
  grep -qE "^✓ Data and log folder +$home/\.local/state/vxprint/ is writable$" "$home/doctor.out" ||
    { echo "$program: --doctor names another data folder"; cat "$home/doctor.out"; exit 1; }
}
echo "== the unpacked program as $(id -un), without --data-dir"
run_without_data_dir "$exe" "$work/user"
if ! tree "$work/root" | diff "$work/root.files" - >"$work/root.diff"; then
  echo "written into the unpacked package:"; cat "$work/root.diff"; exit 1
fi
echo "nothing written beside the program; the log is in $work/user/.local/state/vxprint/"

echo "== installed with apt, run, removed and purged"
if [ "$(id -u)" != 0 ]; then
  echo "skipped: installing needs root"
elif dpkg-query -W -f='${db:Status-Status}' vxprint 2>/dev/null | grep -qx installed; then
  echo "skipped: vxprint is installed on this machine already, and stays as it is"
else
  # One check at a time installs the package on this machine.
  exec 9>/tmp/vxprint-check-package.lock
  flock 9
  apt_get() { apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >>"$work/apt.out" 2>&1 || { cat "$work/apt.out"; exit 1; }; }
  # The folders a package or the program could write to; dpkg's and apt's own books are checked by
  # dpkg-query below, and the caches that Debian's triggers rebuild for every package are theirs.
  system_files() {
    find /usr /etc /opt /var/lib -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt \
      -o -path /usr/share/applications/mimeinfo.cache -o -path /usr/share/icons/hicolor/icon-theme.cache \) \
      -prune -o -print 2>/dev/null | LC_ALL=C sort
  }
  # What is left after a removal: paths that were not there before the install and that no other
  # package owns (a dependency apt brought in), and any path of the package's own list still there
  # that was not there before. $1: the step; $2: a file of paths the step keeps by design.
  expect_nothing_left() {
    system_files >"$work/system.after"
    { LC_ALL=C comm -13 "$work/system.before" "$work/system.after" |
        while read -r path; do dpkg -S "$path" >/dev/null 2>&1 || echo "$path"; done
      while read -r path; do
        [ "$path" = /. ] || [ ! -e "$path" ] || grep -qxF "$path" "$work/system.before" || echo "$path"
      done <"$work/dpkg-L"; } | { grep -vxF -f "${2:-/dev/null}" || true; } | LC_ALL=C sort -u >"$work/left"
    if [ -s "$work/left" ]; then echo "left behind after $1:"; cat "$work/left"; exit 1; fi
    echo "$1: nothing left behind"
  }
  system_files >"$work/system.before"
  installed=1
  apt_get install --no-install-recommends "$(realpath "$deb")"
  dpkg -L vxprint | LC_ALL=C sort >"$work/dpkg-L"
  echo "installed: $(grep -c . "$work/dpkg-L") paths"
  run_without_data_dir /usr/bin/vxprint "$work/installed-user"
  echo "/usr/bin/vxprint as $(id -un): the log is in $work/installed-user/.local/state/vxprint/"
  apt_get remove vxprint
  # A removal keeps the configuration files (the administrator's trusted print services) until a purge.
  dpkg-deb -I "$deb" conffiles >"$work/conffiles"
  { cat "$work/conffiles"; while read -r path; do dirname "$path"; done <"$work/conffiles"; } >"$work/kept"
  expect_nothing_left "apt-get remove" "$work/kept"
  # Once more, to purge it as installed: a package without configuration files is forgotten by the
  # removal already, and then there is nothing to purge.
  apt_get install --no-install-recommends "$(realpath "$deb")"
  apt_get purge vxprint
  installed=
  expect_nothing_left "apt-get purge"
  state=$(dpkg-query -W -f='${db:Status-Status}' vxprint 2>/dev/null || true)
  if [ -n "$state" ] && [ "$state" != not-installed ] || compgen -G '/var/lib/dpkg/info/vxprint.*' >/dev/null; then
    echo "dpkg still knows vxprint after the purge"; exit 1
  fi
  flock -u 9
fi
echo "== package checks passed"

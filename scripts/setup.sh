#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; quiet when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n libcurl4-openssl-dev libpugixml-dev libxlsxwriter-dev libcpp-httplib-dev libssl-dev libzint-dev zlib1g-dev
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  libcups2-dev fonts-wqy-microhei fonts-dejavu-core poppler-utils xvfb unzip openssl cups cups-daemon cups-client
  xdg-utils x11-utils dpkg-dev help2man lintian desktop-file-utils librsvg2-bin jq cmark-gfm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

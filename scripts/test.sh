#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the normal build, then the parser and codec
# tests again under AddressSanitizer/UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

# The Debian package: built, linted, unpacked and run.
scripts/check-package.sh

# Sanitizer build of the pure (non-GUI) parts: parsers, codecs, protocol.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVXPRINT_SANITIZE=ON -DVXPRINT_GUI=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs" -L sanitize)

# Fuzz smoke: every fuzz target for 15 s on its seeds, so an input once found is tried again.
scripts/fuzz.sh 15

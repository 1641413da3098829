#!/usr/bin/env bash
# Installs what is missing, builds the web page (preset web: cipher/ and
# textcodec/ as WebAssembly, inlined into one file) and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh tools/packages/build.txt tools/packages/web.txt
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)" >&2
echo "$PWD/build/web/textcrypt.html"

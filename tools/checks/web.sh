#!/usr/bin/env bash
# Builds the web page and checks it in a real headless Chromium, opened from
# file:// and from a loopback HTTP server, against build/default's
# textcrypt-cli (tests/web/page_test.py). The 360 px screenshot stays in
# build/web/page-360px.png.
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
for tool in /usr/bin/chromium /usr/bin/chromedriver clang++-14 wasm-ld-14; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
/usr/bin/python3 -c 'import selenium' 2>/dev/null || missing+=(python3-selenium)
if [ ${#missing[@]} -gt 0 ]; then
  # tools/install-deps.sh (run by tools/test.sh) installs these on Debian 12;
  # a machine where that failed has no browser to test the page in.
  echo "SKIP: the page's check needs ${missing[*]}, which could not be installed"
  exit 0
fi
# The screenshot is looked at by people: without a CJK font its texts are boxes.
if [ -z "$(fc-list :lang=zh 2>/dev/null)" ]; then
  font_list=$(mktemp)
  echo fonts-noto-cjk >"$font_list"
  tools/install-deps.sh "$font_list" || echo "no CJK font: the screenshot will show boxes"
  rm -f "$font_list"
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
build() { "$@" >"$log" 2>&1 || { cat "$log"; exit 1; }; }
build cmake --preset web
build cmake --build --preset web -j 2
cli=build/default/cli/textcrypt-cli
[ -x "$cli" ] || build cmake --build --preset default --target textcrypt-cli -j 2
timeout 300 /usr/bin/python3 tests/web/page_test.py "$PWD/build/web/textcrypt.html" "$PWD/$cli" \
  "$PWD" "$PWD/build/web"

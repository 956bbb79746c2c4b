#!/bin/sh
# Installs the locked packages when they are missing or older than the lock file, then builds the static
# export into dist/. Never downloads a browser: the browser tests use Debian's Chromium.
# Every build folder (the plain one, the sanitizer one) asks for the same export: when dist/ was built from
# exactly these sources, packages and settings, it is kept as it is instead of being built again.
set -eu
cd "$(dirname "$0")/.."
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
inputs=$({
  find src public -type f -print0 | sort -z | xargs -0 sha256sum
  sha256sum index.html package.json package-lock.json vite.config.ts tsconfig.json scripts/build-dist.sh
  env | grep '^VITE_' | sort
} | sha256sum | cut -d ' ' -f 1)
record=node_modules/.qx-dist-inputs
if [ -f dist/index.html ] && [ -f "$record" ] && [ "$(cat "$record")" = "$inputs" ]; then
  echo "dist/ is up to date with its sources"
  exit 0
fi
rm -f "$record"
npm run build
echo "$inputs" >"$record"

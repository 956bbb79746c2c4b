#!/bin/sh
# Installs the locked packages when they are missing or older than the lock file, then builds the static
# export into dist/. Never downloads a browser: the browser tests use Debian's Chromium.
set -eu
cd "$(dirname "$0")/.."
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
npm run build

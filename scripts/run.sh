#!/usr/bin/env bash
# Starts the window when it is built, otherwise shows the command-line tool's help.
set -euo pipefail
build=${1:-build}
if [ -x "$build/zephal" ]; then
  exec "$build/zephal"
fi
exec "$build/cli/zephal-cli" --help

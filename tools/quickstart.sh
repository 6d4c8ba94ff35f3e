#!/usr/bin/env bash
# Installs what is missing, builds, and opens the module's screen through the
# host on the embedded demo plant.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/install-deps.sh
cmake -S . -B build
cmake --build build -j2
# Opens the deboning production query screen on the demo plant (created with
# the sample plant on the first run; the host prints where).
exec build/bin/tavro-host "$@"

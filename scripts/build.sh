#!/usr/bin/env bash
# Installs the missing packages, then configures (the "linux" preset of CMakePresets.json:
# Ninja, RelWithDebInfo) and builds into build/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-packages.sh"
cd "$here"
cmake --preset linux >/dev/null
cmake --build build

# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Sourced by the build scripts (build.sh, test-sanitized.sh, fuzz.sh, windows/compile-check.sh):
# every compile goes through ccache when it is installed. The cache stays in ccache's own default
# folder outside the clone (~/.cache/ccache), bounded to 5 GB unless CCACHE_MAXSIZE says
# otherwise. Paths below the clone are rewritten as relative ones and the working folder is left
# out of the hash, so a clone in another folder (CI's, a worktree) reuses what this one compiled;
# the price is that debug information names the folder of the clone that compiled it first.
# Without ccache, or with CCACHE_DISABLE=1, the build is the same as without this file.
#   ccache_launcher  the CMake arguments that put ccache in front of the C and C++ compilers
#                    (empty without ccache)
ccache_launcher=()
if command -v ccache >/dev/null; then
  CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  export CCACHE_BASEDIR
  export CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
  ccache_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Sourced by wine-tests.sh and app-tests.sh: Wine as the Windows checks use it.
#   wine_prefix_ready   makes $WINEPREFIX when it has no registry yet
#   wine_bat FILE LINE... writes a .bat (CRLF line ends) that cmd runs
# Debian's wine64 package has no /usr/bin wrapper without the "wine" package.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
export WINEDEBUG=-all
# No Mono or Gecko download prompts: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

wine_prefix_ready() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    local start=$SECONDS
    "$wine" wineboot --init >/dev/null 2>&1
    "$wineserver" -w
    echo "Wine prefix ready in $((SECONDS - start)) s"
  fi
}

# QT_* and other variables of the Unix environment are not what a Windows program should rely
# on under Wine: a .bat run by "wine cmd /c" sets them, as an operator's shortcut or console would.
wine_bat() { # file line...
  local file=$1
  shift
  printf '%s\r\n' "@echo off" "$@" >"$file"
}

# A Unix path as Windows programs see it under Wine (the Unix root is drive Z:).
windows_path() { # unix-path
  local path
  path="$(realpath -m "$1")"
  printf 'Z:%s' "${path//\//\\}"
}

#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Gives every file of the repository that can carry a comment the project's licence header
# (REUSE: SPDX-FileCopyrightText and SPDX-License-Identifier, as KDE's sources carry them), in
# the comment style of its kind, after a "#!" line where there is one. Files that already carry
# an SPDX-License-Identifier near their top are left alone, so running it again changes nothing;
# run it after adding files (CI's "reuse lint" fails on a file without one). Files that cannot
# carry a comment (JSON, images, fonts, test data, Debian's changelog and copyright) are
# described in .reuse/dep5 instead. Only files known to git are touched.
#
#   scripts/reuse-headers.sh            stamp what lacks a header
#   scripts/reuse-headers.sh --check    list what lacks one; exit 1 if anything does
set -euo pipefail
cd "$(dirname "$0")/.."

# (The tags are written in two pieces so that "reuse lint" does not read them as this file's own.)
copyright_tag="SPDX-FileCopyrightText"
licence_tag="SPDX-License""-Identifier"
copyright="$copyright_tag: 2026 Dellivorn Bench developers <dev@dellivorn.example>"
licence="$licence_tag: Apache-2.0"
check=0
[ "${1:-}" = "--check" ] && check=1

# The comment opener and closer for a file, or nothing when it takes none (.reuse/dep5 covers it).
comment_style() { # path -> "open|close"
  case "$1" in
    LICENSE | LICENSES/* | .reuse/*) ;;
    *.json | *.png | *.ico | *.jpg | *.svg | *.ttf | assets/fonts/LICENSE-*) ;;
    tests/fixtures/logcat/* | tests/fixtures/records/* | tests/fuzz/corpus/*) ;;
    packaging/linux/changelog | packaging/linux/copyright) ;;
    qml/.qmllint.ini | qml/qtquickcontrols2.conf) ;;
    *.cpp | *.h | *.qml | *.rc.in | *.h.in) echo "// |" ;;
    *.sql) echo "-- |" ;;
    *.manifest) echo "<!-- | -->" ;;
    *.md) echo "<!-- | -->" ;;
    *.1) echo '.\" |' ;;
    *.cmake | */CMakeLists.txt | CMakeLists.txt | *.sh | *.txt | *.in | .gitignore | .ci/run) echo "# |" ;;
    tests/fixtures/*/adb | tests/fixtures/adb/*/adb | packaging/windows/makensis-amd64) echo "# |" ;;
    *) echo "?" ;;
  esac
}

missing=()
unknown=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  style="$(comment_style "$file")"
  [ -z "$style" ] && continue
  if [ "$style" = "?" ]; then
    unknown+=("$file")
    continue
  fi
  head -n 12 "$file" | grep -q "$licence_tag:" && continue
  missing+=("$file")
  [ $check -eq 1 ] && continue
  open="${style%%|*}"
  close="${style#*|}"
  header="$(printf '%s%s%s\n%s%s%s\n' "$open" "$copyright" "$close" "$open" "$licence" "$close")"
  # Markdown: a blank line keeps the comment apart from the first heading.
  [[ "$file" == *.md ]] && header+=$'\n'
  tmp="$(mktemp)"
  if head -n 1 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; printf '%s\n' "$header"; tail -n +2 "$file"; } >"$tmp"
  else
    { printf '%s\n' "$header"; cat "$file"; } >"$tmp"
  fi
  # Same permissions (scripts stay executable).
  chmod --reference="$file" "$tmp"
  mv "$tmp" "$file"
done < <(git ls-files -z)

if [ ${#unknown[@]} -gt 0 ]; then
  printf 'reuse-headers: no comment style known for %s (add it here, or to .reuse/dep5)\n' "${unknown[@]}" >&2
  exit 1
fi
if [ $check -eq 1 ]; then
  [ ${#missing[@]} -eq 0 ] && exit 0
  printf 'no licence header: %s\n' "${missing[@]}"
  exit 1
fi
echo "reuse-headers: ${#missing[@]} files stamped"

#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
# SPDX-License-Identifier: Apache-2.0
# Renders the application icon's PNG sizes and the Windows .ico from assets/icons/dellivorn-bench.svg.
# The results are committed, so building never needs these tools (librsvg2-bin, imagemagick).
set -euo pipefail
cd "$(dirname "$0")/../assets/icons"
sizes=(16 24 32 48 64 128 256)
for s in "${sizes[@]}"; do
  rsvg-convert -w "$s" -h "$s" dellivorn-bench.svg -o "dellivorn-bench-$s.png"
done
convert dellivorn-bench-16.png dellivorn-bench-24.png dellivorn-bench-32.png dellivorn-bench-48.png \
  dellivorn-bench-64.png dellivorn-bench-128.png dellivorn-bench-256.png dellivorn-bench.ico

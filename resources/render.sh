#!/bin/sh
# Renders the PNGs from their SVG sources (needs rsvg-convert, package librsvg2-bin).
# The 16 and 32 px icons have sources of their own, drawn on the pixel grid; the larger sizes
# come from the scalable design.
set -eu
cd "$(dirname "$0")"
r() { rsvg-convert "$@"; }
r icons/mofunekao-16.svg -o icons/mofunekao-16.png
r icons/mofunekao-32.svg -o icons/mofunekao-32.png
for n in 48 64 128 256; do
  r -w "$n" -h "$n" icons/mofunekao.svg -o "icons/mofunekao-$n.png"
done
r images/mofune.svg -o images/mofune.png
r cursors/drag-32.svg -o cursors/drag-32.png
r cursors/drag-16.svg -o cursors/drag-16.png

#!/bin/sh
# Refait les PNG de l'icône à partir du SVG (rsvg-convert, paquet librsvg2-bin).
set -eu
cd "$(dirname "$0")"
for Taille in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$Taille" -h "$Taille" clicharbre.svg -o "clicharbre-$Taille.png"
done

#!/usr/bin/env bash
# Links the paths the game opens its own font at to Lato Thin and Lato Thin
# Italic of Debian's fonts-lato (SIL Open Font License 1.1), and its face for
# text drawn small to Lato Light; copies the
# two heavier weights the picture maker draws with into tools/assets/fonts/
# with their licence. Links and copies are committed, so this only needs to
# run again to pick up a newer fonts-lato.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
src=/usr/share/fonts/truetype/lato
copyright=/usr/share/doc/fonts-lato/copyright

if [ ! -d "$src" ]; then
  echo "make_fonts: fonts-lato is not installed (apt-get install fonts-lato); keeping the committed files"
  exit 0
fi

mkdir -p "$root/Resources/font" "$here/fonts"
ln -sf "$src/Lato-Thin.ttf" "$root/Resources/font/HelveticaNeueThin.ttf"
ln -sf "$src/Lato-ThinItalic.ttf" "$root/Resources/font/HelveticaNeueThinItalic.ttf"
ln -sf "$src/Lato-Light.ttf" "$root/Resources/font/HelveticaNeueSmall.ttf"
cp "$src/Lato-Light.ttf" "$src/Lato-Regular.ttf" "$here/fonts/"

# Writes a licence file: what the fonts are, then the Lato paragraph of
# Debian's copyright file, unindented.
write_licence() {  # destination, file names, font names
  {
    echo "The files $2 in this folder are"
    echo "$3, unmodified, from Debian's fonts-lato package"
    echo "(upstream: Lato by Łukasz Dziedzic). They are used under this licence:"
    echo
    awk '/^Files: \*/{on=1} /^Files: debian/{on=0} on' "$copyright" |
      sed -e 's/^ \.$//' -e 's/^ //'
  } > "$1"
}
write_licence "$here/fonts/LICENSE-Lato.txt" "Lato-Light.ttf and Lato-Regular.ttf" "Lato Light and Lato Regular"
echo "make_fonts: linked Lato Thin, Thin Italic and Light, copied Lato Light and Regular"

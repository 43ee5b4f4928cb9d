#!/usr/bin/env bash
# Remakes every packed picture, sound and font copy in Resources/ (not the
# string table Resources/data/str.plist, which is edited as it stands, nor the
# level files in Resources/data/lvl*.csv, nor Resources/server/), and the
# desktop icon in packaging/icons/.
# Needs /usr/bin/python3 with Debian's python3-pil, lame, and fonts-noto-cjk
# (for the Japanese banners); fonts-lato only to refresh the committed fonts.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
py=/usr/bin/python3  # Debian's Python, which has Pillow

"$here/make_fonts.sh"
"$py" "$here/make_pictures.py" >/dev/null
"$py" "$here/make_sounds.py"
"$py" "$here/make_icons.py" >/dev/null
echo "make_all: done"

# The page's copies of the game's own fonts (Resources/font/*.ttf), cut down
# to the characters the game can draw with them: its texts in these fonts are
# the string table's and ones it puts together from ASCII (stage numbers,
# points), so the copies keep Basic Latin, Latin-1 and Latin Extended-A,
# general punctuation, the currency signs and every character of the string
# table, with their outlines, hinting and kerning as they are. The Greek,
# Cyrillic and other glyphs (four fifths of each file) stay out of the page's
# data; the desktop keeps the whole fonts. The page's later data and the
# proof program's data hold the copies in place of the originals, at the same
# paths under /Resources/font/.
set(game_fonts_dir ${CMAKE_BINARY_DIR}/page-game-fonts)
set(game_font_ranges "U+0020-017F,U+2000-206F,U+20A0-20CF")
file(GLOB game_fonts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/font/*.ttf)
set(game_font_copies "")
foreach(font ${game_fonts})
  get_filename_component(name ${font} NAME)
  add_custom_command(OUTPUT ${game_fonts_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${game_fonts_dir}
    COMMAND /usr/bin/python3 -m fontTools.subset ${font} --unicodes=${game_font_ranges}
            --text-file=${CMAKE_SOURCE_DIR}/Resources/data/str.plist --name-IDs=* --name-languages=*
            --notdef-outline --layout-features=* --output-file=${game_fonts_dir}/${name}
    DEPENDS ${font} ${CMAKE_SOURCE_DIR}/Resources/data/str.plist
    VERBATIM)
  list(APPEND game_font_copies ${game_fonts_dir}/${name})
endforeach()
add_custom_target(pomu_page_game_fonts DEPENDS ${game_font_copies})

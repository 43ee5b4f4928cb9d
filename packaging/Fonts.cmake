# The fonts of an install.
#
# The game's own font ("font/HelveticaNeueThin.ttf" and its italic, the names
# the game opens) is Lato Thin and Lato Thin Italic of Debian's fonts-lato,
# which the package depends on, and its face for text drawn small
# ("font/HelveticaNeueSmall.ttf") is Lato Light: the source tree holds links to Debian's files,
# and an install gets the same links, relative under a /usr prefix (the
# package), absolute elsewhere.
#
# For Japanese, Korean and Chinese text the game asks fontconfig for a
# sans-serif face that covers the text. A system without a CJK font would draw
# empty boxes, and Debian's CJK fonts are large (fonts-noto-cjk: 57 MB to
# download, 91 MB installed), so the package carries a cut-down Noto Sans CJK
# with exactly the string table's characters (about 160 KB), the one the page
# carries, in Resources/fallback-fonts/; the game adds it to fontconfig's
# fonts for itself alone, so a system CJK font is still chosen where there is
# one and other programs never see the cut-down face.

file(GLOB game_fonts ${POMU_RESOURCE_DIR}/font/*.ttf)
foreach(font ${game_fonts})
  get_filename_component(name ${font} NAME)
  file(READ_SYMLINK ${font} target)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${resources}/font\")
    set(target \"${target}\")
    if(CMAKE_INSTALL_PREFIX MATCHES \"/usr$\")
      string(REGEX REPLACE \"^/usr\" \"\${CMAKE_INSTALL_PREFIX}\" inside \"\${target}\")
      file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/${resources}/font\" \"\${inside}\")
    endif()
    file(MAKE_DIRECTORY \"\${dir}\")
    message(STATUS \"Linking: \${dir}/${name} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\${dir}/${name}\" SYMBOLIC)")
endforeach()

# Debian's python3, which has python3-fonttools (not one a user put first in PATH).
find_program(POMU_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(cjk_font /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc)
set(fallback_font ${CMAKE_CURRENT_BINARY_DIR}/fallback-fonts/NotoSansCJK-Subset.otf)
add_custom_command(OUTPUT ${fallback_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fallback-fonts
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${POMU_RELEASE_EPOCH}
          ${POMU_DEBIAN_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/web/make_font_subset.py
          --strings ${POMU_RESOURCE_DIR}/data/str.plist --index 0 --font ${cjk_font} --out ${fallback_font}
  DEPENDS ${POMU_RESOURCE_DIR}/data/str.plist ${CMAKE_SOURCE_DIR}/tools/web/make_font_subset.py
  COMMENT "Cutting Noto Sans CJK down to the string table's characters"
  VERBATIM)
add_custom_target(pomu_package_fonts ALL DEPENDS ${fallback_font})
install(FILES ${fallback_font} DESTINATION ${resources}/fallback-fonts)

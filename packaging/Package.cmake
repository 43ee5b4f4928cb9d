# cpack -G DEB: a Debian package of what `cmake --install` lays out, under
# /usr. scripts/package.sh builds it from an optimised tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pomu-plus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pomu+ developers <games@pomu.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-finger physics puzzle game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened while the game runs, so the library scan cannot see them; fonts-lato
# holds the game's own font (packaging/Fonts.cmake links to it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libcurl4, fonts-lato")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Coloured balls rise from below the screen and bounce between two walls.
For each attempt you drop exactly one ball from the top; every ball it
touches starts to fall. Clear the field through the bottom before an
untouched ball escapes over the top.
.
There are 50 built-in stages and additional stages from a stage server.
The package also holds pomu-stages, the tool that checks, plays, draws
and publishes stage documents.")
include(CPack)

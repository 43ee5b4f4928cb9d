# The libraries of the desktop build, from the system through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf SDL2_mixer)
pkg_check_modules(DEPS REQUIRED IMPORTED_TARGET box2d jsoncpp tinyxml2 fontconfig libcurl)
find_package(Threads REQUIRED)
add_library(pomu_sdl INTERFACE)
target_link_libraries(pomu_sdl INTERFACE PkgConfig::SDL2)
add_library(pomu_libs INTERFACE)
target_link_libraries(pomu_libs INTERFACE PkgConfig::DEPS Threads::Threads)
# The engine's backends: HTTP over libcurl, system fonts through fontconfig.
set(POMU_TRANSFER_BACKEND curl)
set(POMU_FONT_BACKEND fontconfig)

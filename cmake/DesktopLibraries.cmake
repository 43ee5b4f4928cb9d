# The libraries of the desktop build, from the system through pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf)
pkg_check_modules(DEPS REQUIRED IMPORTED_TARGET box2d jsoncpp tinyxml2 fontconfig)
# Loaded by the engine while it runs, so only their headers are used at build
# time: SDL2_mixer when the sound device opens, libcurl on the first transfer
# over the network (engine/base/SharedLibrary).
pkg_check_modules(MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(Threads REQUIRED)
add_library(pomu_sdl INTERFACE)
target_link_libraries(pomu_sdl INTERFACE PkgConfig::SDL2)
target_include_directories(pomu_sdl INTERFACE ${MIXER_INCLUDE_DIRS})
add_library(pomu_libs INTERFACE)
target_link_libraries(pomu_libs INTERFACE PkgConfig::DEPS Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(pomu_libs INTERFACE ${CURL_INCLUDE_DIRS})
# The engine's backends: HTTP over libcurl, system fonts through fontconfig,
# durable writes on the disk, SDL2_mixer opened when the sound device opens.
set(POMU_TRANSFER_BACKEND curl)
set(POMU_FONT_BACKEND fontconfig)
set(POMU_STORE_BACKEND disk)
set(POMU_MIXER_BACKEND dlopen)

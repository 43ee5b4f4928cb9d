# The libraries of the WebAssembly build: static emscripten builds of SDL2,
# SDL2_image, SDL2_ttf, SDL2_mixer, Box2D, jsoncpp, tinyxml2 and GoogleTest in
# one prefix, POMU_WEB_LIBS (scripts/web.sh makes it).
set(POMU_WEB_LIBS "" CACHE PATH "Prefix of the WebAssembly libraries (made by scripts/web.sh)")
if(NOT IS_DIRECTORY "${POMU_WEB_LIBS}")
  message(FATAL_ERROR "POMU_WEB_LIBS is not a folder: '${POMU_WEB_LIBS}' (scripts/web.sh builds the libraries)")
endif()
# What an earlier configure found in another library folder is forgotten, so
# it is looked up again in this one.
if(POMU_WEB_LIBS_FOUND_IN AND NOT POMU_WEB_LIBS_FOUND_IN STREQUAL POMU_WEB_LIBS)
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(var ${cached})
    string(FIND "${${var}}" "${POMU_WEB_LIBS_FOUND_IN}" at)
    if(at GREATER_EQUAL 0 AND NOT var STREQUAL "POMU_WEB_LIBS_FOUND_IN")
      unset(${var} CACHE)
    endif()
  endforeach()
endif()
set(POMU_WEB_LIBS_FOUND_IN "${POMU_WEB_LIBS}" CACHE INTERNAL "The library folder the cached find results come from")
# Named one by one: emscripten's own sysroot holds an SDL2 package file for
# its SDL port, which must not be found.
foreach(package SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype box2d jsoncpp tinyxml2 GTest)
  set(${package}_DIR "${POMU_WEB_LIBS}/lib/cmake/${package}")
endforeach()
list(PREPEND CMAKE_FIND_ROOT_PATH "${POMU_WEB_LIBS}")

find_package(SDL2 CONFIG REQUIRED)
# SDL2_image reads PNG and JPEG through stb_image, yet its package file asks
# for these two targets.
foreach(target JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image CONFIG REQUIRED)
find_package(freetype CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(box2d CONFIG REQUIRED)
find_package(jsoncpp CONFIG REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)

add_library(pomu_sdl INTERFACE)
target_link_libraries(pomu_sdl INTERFACE SDL2::SDL2-static SDL2_image::SDL2_image-static
  SDL2_ttf::SDL2_ttf-static SDL2_mixer::SDL2_mixer-static)
add_library(pomu_libs INTERFACE)
target_link_libraries(pomu_libs INTERFACE box2d::box2d jsoncpp_static tinyxml2::tinyxml2)

# The engine's backends: HTTP through the browser (emscripten_fetch, no
# threads), the system font from a list of files, the data folder kept in
# IndexedDB, SDL2_mixer linked in.
set(POMU_TRANSFER_BACKEND fetch)
set(POMU_FONT_BACKEND fontlist)
set(POMU_STORE_BACKEND indexeddb)
set(POMU_MIXER_BACKEND linked)
# Under node the programs see the host's files (NODERAWFS): the same fonts as
# the desktop's fontconfig picks on Debian. A page has the subsets of those
# two in its data at /fonts/ (packaging/web).
set(POMU_FONT_FILES "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc:/fonts/DejaVuSans.ttf:/fonts/NotoSansCJK.otf"
  CACHE STRING "Font files for labels without a font of their own, separated by ':'")
# Programs run under node with the host's file system and a growing heap.
add_link_options(-sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
# The game catches exceptions (emscripten leaves them out by default).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The desktop host starts xdg-open with posix_spawnp, which emscripten's libc
# lacks; under node the call aborts. The page gets a host of its own.
set(POMU_WEB_PROGRAM_LINK_OPTIONS -sERROR_ON_UNDEFINED_SYMBOLS=0)

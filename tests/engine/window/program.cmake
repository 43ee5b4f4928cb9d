# The window tests draw through SDL's offscreen video driver with Mesa's OpenGL,
# whose driver never frees some of its allocations before the program exits:
# leak checking is off for this program (address and undefined-behaviour checks stay on).
list(APPEND TEST_PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

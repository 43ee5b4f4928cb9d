# The bad-input table plays the whole game: it needs the game library.
target_link_libraries(${name}_tests PRIVATE pomu_game)

# The package test runs scripts/package.sh on the sources (twice, with no
# compiler cache: two whole optimised builds on a 2-core machine take about
# four minutes, more while other tests run), so it gets a longer limit.
target_compile_definitions(${name}_tests PRIVATE POMU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The longest test by far: started first (a high cost), so that the rest run
# beside it instead of leaving it alone at the end.
set(TEST_PROPERTIES ${TEST_PROPERTIES} TIMEOUT 1500 COST 1000)

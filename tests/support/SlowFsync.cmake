# slow_fsync: a library preloaded to make every fsync take MIRUFEZA_FSYNC_DELAY_MS, as on a slow
# disk; used by the end-to-end tests and the tick benchmark.
include(${CMAKE_CURRENT_LIST_DIR}/PreloadLibrary.cmake)
mirufeza_preload_library(slow_fsync ${CMAKE_CURRENT_LIST_DIR}/SlowFsync.cpp)
# One place in every build: build/<preset>/bench/libslow_fsync.so.
set_target_properties(slow_fsync PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

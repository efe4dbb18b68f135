# slow_fsync: a library preloaded (LD_PRELOAD) to make every fsync take MIRUFEZA_FSYNC_DELAY_MS, as
# on a slow disk; used by the end-to-end tests and the tick benchmark. It is preloaded into every
# process a test starts (the shell, the watcher), which carry no checker: built without one, or
# none of them could load it.
add_library(slow_fsync SHARED ${CMAKE_CURRENT_LIST_DIR}/SlowFsync.cpp)
target_link_libraries(slow_fsync PRIVATE ${CMAKE_DL_LIBS})
target_compile_options(slow_fsync PRIVATE -fno-sanitize=all)
target_link_options(slow_fsync PRIVATE -fno-sanitize=all)
# One place in every build: build/<preset>/bench/libslow_fsync.so.
set_target_properties(slow_fsync PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# mirufeza_preload_library(name source): a library that tests preload (LD_PRELOAD) into the
# processes they start. The shell and the watchers it also reaches carry no checker, so it is built
# without one, or none of them could load it.
function(mirufeza_preload_library name source)
    add_library(${name} SHARED ${source})
    target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
    target_compile_options(${name} PRIVATE -fno-sanitize=all)
    target_link_options(${name} PRIVATE -fno-sanitize=all)
endfunction()

# rf_add_layer(NAME [DEPENDS lower layers...] [LINKS other libraries...])
#
# Makes src/NAME one static library rf_NAME that sees only its own headers and those of the layers it
# depends on. Each layer's include root is a folder of its own in the build tree holding one link,
# NAME -> src/NAME, so "NAME/..." resolves and the headers of a layer above do not: an include that
# points up fails to compile. The layers it depends on pass their roots on (PUBLIC), so a layer sees
# everything below it.
function(rf_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "DEPENDS;LINKS")
    set(dir ${CMAKE_SOURCE_DIR}/src/${name})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        # A layer with no sources yet still links as an empty library.
        file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp "")
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    endif()
    set(root ${CMAKE_BINARY_DIR}/layers/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC)
    add_library(rf_${name} STATIC ${sources})
    target_include_directories(rf_${name} PUBLIC ${root})
    foreach(lower ${ARG_DEPENDS})
        target_link_libraries(rf_${name} PUBLIC rf_${lower})
    endforeach()
    target_link_libraries(rf_${name} PUBLIC ${ARG_LINKS})
endfunction()

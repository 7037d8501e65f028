# Precompiled headers, one for the program's code and one for the tests, each
# compiled once and reused by every C++ target of its kind: the Windows, C++
# library and GoogleTest headers take most of a source's compile time, and
# are the same for all. Test targets are those defined under tests/; they
# compile with other flags (tests/CMakeLists.txt), hence their own header.
add_library(ixo_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
target_precompile_headers(ixo_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/product_pch.h)

function(ixo_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        ixo_collect_targets(${sub} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

ixo_collect_targets(${PROJECT_SOURCE_DIR} ixo_all_targets)
foreach(target ${ixo_all_targets})
    if(target STREQUAL "ixo_pch" OR target STREQUAL "ixo_test_pch")
        continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
        continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
        continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(source_dir MATCHES "^${PROJECT_SOURCE_DIR}/tests(/|$)")
        # Small helper programs of the tests that use no GoogleTest read their
        # few headers themselves.
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(TARGET ixo_test_pch AND "GTest::gtest" IN_LIST libs)
            target_precompile_headers(${target} REUSE_FROM ixo_test_pch)
        endif()
    else()
        target_precompile_headers(${target} REUSE_FROM ixo_pch)
    endif()
endforeach()

# Settings shared by every target of both architectures.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601
                        CURL_STATICLIB
                        # C99 printf formats (%lld, %zu) on both targets, whatever the C runtime.
                        __USE_MINGW_ANSI_STDIO=1)
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# Static runtime: the shipped program is one file with no MinGW DLLs beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    add_link_options(-Wl,--large-address-aware)
endif()

# Debug information at the level a crash needs: function names and line
# tables, so that a dump's stack reads as code, without the types and locals
# that make full debug information several times larger and slower to write.
# The shipped program leaves it in a file beside itself (app/CMakeLists.txt).
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

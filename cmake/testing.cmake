# Test programs are Windows programs: ctest runs them under Wine in a throwaway
# prefix of this build (build/<arch>/wine-prefix). The fixtures below start an
# Xvfb display, boot the prefix and keep one wineserver alive for the whole run,
# and make the project's test CA; every test requires them.
if(IXO_TRIPLET STREQUAL "i686-w64-mingw32")
    set(IXO_WINE_LOADER /usr/lib/wine/wine)
else()
    set(IXO_WINE_LOADER /usr/lib/wine/wine64)
endif()
set(IXO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(IXO_TEST_CA_DIR ${CMAKE_BINARY_DIR}/test-ca)
set(IXO_HARNESS_DIR ${PROJECT_SOURCE_DIR}/tests/harness)

configure_file(${IXO_HARNESS_DIR}/wine-env.sh.in ${CMAKE_BINARY_DIR}/wine-env.sh @ONLY)
configure_file(${IXO_HARNESS_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

find_package(GTest CONFIG REQUIRED)

add_test(NAME harness.display.start COMMAND ${IXO_HARNESS_DIR}/display.sh start ${CMAKE_BINARY_DIR})
add_test(NAME harness.display.stop  COMMAND ${IXO_HARNESS_DIR}/display.sh stop ${CMAKE_BINARY_DIR})
set_tests_properties(harness.display.start PROPERTIES FIXTURES_SETUP display)
set_tests_properties(harness.display.stop PROPERTIES FIXTURES_CLEANUP display)

add_test(NAME harness.wine.start COMMAND ${IXO_HARNESS_DIR}/wine-prefix.sh start ${CMAKE_BINARY_DIR})
add_test(NAME harness.wine.stop  COMMAND ${IXO_HARNESS_DIR}/wine-prefix.sh stop ${CMAKE_BINARY_DIR})
set_tests_properties(harness.wine.start PROPERTIES FIXTURES_SETUP wine FIXTURES_REQUIRED display)
set_tests_properties(harness.wine.stop PROPERTIES FIXTURES_CLEANUP wine)

add_test(NAME harness.test_ca COMMAND ${IXO_HARNESS_DIR}/make-test-ca.sh ${IXO_TEST_CA_DIR})
set_tests_properties(harness.test_ca PROPERTIES FIXTURES_SETUP test_ca)

# The local test server (tools/testserver) for every network test of the run:
# started before the first test that needs it, stopped after the last; it also
# stops by itself when the ctest process that started it ends.
# Debian's own interpreter: it starts in a fraction of the time of a user-level shim.
find_program(IXO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(IXO_PYTHON3 python3 REQUIRED)
set(IXO_TESTSERVER_STATE ${CMAKE_BINARY_DIR}/testserver)
add_test(NAME harness.testserver.start
    COMMAND ${IXO_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/testserver/testserver.py start
        --state-dir ${IXO_TESTSERVER_STATE} --ca-dir ${IXO_TEST_CA_DIR}
        --doh-account-id ${IXO_DOH_ACCOUNT_ID} --doh-secret ${IXO_DOH_SECRET}
        --doh-access-key ${IXO_DOH_ACCESS_KEY})
add_test(NAME harness.testserver.stop
    COMMAND ${IXO_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/testserver/testserver.py stop
        --state-dir ${IXO_TESTSERVER_STATE})
set_tests_properties(harness.testserver.start PROPERTIES FIXTURES_SETUP testserver FIXTURES_REQUIRED test_ca)
set_tests_properties(harness.testserver.stop PROPERTIES FIXTURES_CLEANUP testserver)

# A program that dies part-way (a crash under Wine's debugger can end the
# process with code 0) never prints GoogleTest's closing summary: a test
# passes only with that summary and without a failed test in it.
function(ixo_require_gtest_summary test)
    set_tests_properties(${test} PROPERTIES
        PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [0-9]+ tests?\\."
        FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endfunction()

# ixo_add_test(<name> SOURCES ... [LIBS ...] [FIXTURES ...])
# One Windows test program per call, one ctest entry per program: starting a
# Wine process per test case would be too slow.
function(ixo_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;FIXTURES" ${ARGN})
    if(NOT T_SOURCES)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    # A test program's files share nearly all their headers and the templates
    # those instantiate: compiled in batches, each is read once per batch.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 24)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        IXO_TEST_CA_DIR="${IXO_TEST_CA_DIR}"
        IXO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        IXO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES
        FIXTURES_REQUIRED "display;wine;${T_FIXTURES}"
        TIMEOUT 900)
    ixo_require_gtest_summary(${name})
    foreach(cost ${IXO_TEST_COSTS})
        if(cost MATCHES "^${name}=([0-9]+)$")
            set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
        endif()
    endforeach()
endfunction()

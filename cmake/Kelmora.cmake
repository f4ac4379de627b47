# Build conventions shared by every module: one CMake library per folder, sources
# beside their headers, tests in tests/ beside them, the repository root as the
# include root ("platform/foundation/Value.h").

set(KELMORA_COMMON_FLAGS -fno-omit-frame-pointer -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(KELMORA_WERROR)
    list(APPEND KELMORA_COMMON_FLAGS -Werror)
endif()
if(KELMORA_SANITIZE)
    list(APPEND KELMORA_COMMON_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # The sanitized programs are linked at a fixed address: a position-independent one has the
    # loader apply about a million relocations (the sanitizers' and the coverage's tables of
    # addresses) at every start, and every test runs in a process of its own. The programs the
    # other presets build stay position-independent.
    add_link_options(-no-pie)
endif()
if(KELMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KELMORA_FUZZ needs clang (libFuzzer): use the asan preset")
    endif()
    # Coverage feedback for libFuzzer from every library of the system; the harnesses
    # themselves link libFuzzer's main (fuzz/CMakeLists.txt). Only the libraries carry it: no
    # harness runs a test program's or a tool's own code, and at -O0 the instrumentation costs
    # the test sources a fifth of their compile time. (At the libraries' -O1 it costs nothing
    # measurable.)
    set(KELMORA_COVERAGE_FLAGS -fsanitize=fuzzer-no-link)
endif()
add_compile_options(-fno-omit-frame-pointer)
# lld links the sanitized test programs three to four times faster than the default linker.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(KELMORA_LLD ld.lld)
    if(KELMORA_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# kelmora_unity(<target>)
# With KELMORA_UNITY (the asan preset) the target's sources compile in batches, one translation
# unit per batch, so the headers they share are parsed and instantiated once per batch instead of
# once per file. The other presets compile every file on its own, which keeps each file's
# includes complete. Sources of one target therefore share one scope: helpers in anonymous
# namespaces need names of their own, and no file may leak a `using namespace` to its neighbours.
function(kelmora_unity target)
    if(KELMORA_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KELMORA_UNITY_BATCH_SIZE})
    endif()
endfunction()

# kelmora_add_library(<target> [SUBFOLDERS] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Compiles every .cpp of the current folder (not its tests) into <target>; with SUBFOLDERS, those
# of its sub-folders too (a library whose files sit in folders by role).
function(kelmora_add_library target)
    cmake_parse_arguments(ARG "SUBFOLDERS" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    if(ARG_SUBFOLDERS)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/tests/")
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    endif()
    set_property(GLOBAL APPEND PROPERTY KELMORA_TEST_DIR_${target} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    if(NOT sources)
        # A module still being written: headers only for now.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${target} PRIVATE ${KELMORA_COMMON_FLAGS} ${KELMORA_COVERAGE_FLAGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    kelmora_unity(${target})
endfunction()

# Optimisation of the test sources alone. The asan preset compiles them at -O0: a test body
# runs little code of its own, and table-driven tests are single huge functions that take the
# optimiser under the sanitizers several times longer than they take to parse.
set(KELMORA_TEST_OPTIMIZE "" CACHE STRING "Optimisation flags for the test sources")

# kelmora_add_tests(<library target> [DEPS <extra targets...>])
# Builds <library>_tests from the library's tests/ folder; every test runs in its own
# process (gtest_discover_tests), with its own temporary app home from the test main. Each
# test has 120 seconds, however ctest is run: a TIMEOUT property wins over ctest's --timeout,
# which only sets a limit for tests without one.
function(kelmora_add_tests lib)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    get_property(dir GLOBAL PROPERTY KELMORA_TEST_DIR_${lib})
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${lib}_tests ${sources})
    target_compile_options(${lib}_tests PRIVATE ${KELMORA_COMMON_FLAGS} ${KELMORA_TEST_OPTIMIZE})
    target_link_libraries(${lib}_tests PRIVATE ${lib} ${ARG_DEPS} testing_support GTest::gtest GTest::gmock)
    # GoogleTest's headers are half of what every test file parses: compiled once, for every
    # test program (they all compile with the same flags).
    if(NOT TARGET kelmora_test_pch)
        file(WRITE ${CMAKE_BINARY_DIR}/kelmora_test_pch.cpp "")
        add_library(kelmora_test_pch OBJECT ${CMAKE_BINARY_DIR}/kelmora_test_pch.cpp)
        target_compile_options(kelmora_test_pch PRIVATE ${KELMORA_COMMON_FLAGS} ${KELMORA_TEST_OPTIMIZE})
        target_include_directories(kelmora_test_pch PRIVATE ${PROJECT_SOURCE_DIR})
        target_link_libraries(kelmora_test_pch PRIVATE GTest::gtest GTest::gmock)
        target_precompile_headers(kelmora_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${lib}_tests REUSE_FROM kelmora_test_pch)
    kelmora_unity(${lib}_tests)
    gtest_discover_tests(${lib}_tests
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "TZ=UTC;LC_ALL=C.UTF-8;KELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                   TIMEOUT 120)
endfunction()

include_guard(GLOBAL)

# Warnings for the project's own code (JUCE's sources are compiled without them).
# GCC 12 misreads the iterator juce::ListenerList keeps on the stack while it calls listeners as a
# dangling pointer, in every file that calls one.
function(vantor_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra
                           $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>>:-Wno-dangling-pointer>)
endfunction()

# Declares the layer library of the calling folder: every .cpp/.h directly in that folder.
# Includes are written from the repository root (#include "dsp/SampleBlock.h").
#   vantor_add_library(<target> [DEPENDS <libs...>])
# A folder without sources yet yields an INTERFACE library, so the layer exists in the graph.
function(vantor_add_library target)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
    if(cpp_sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
        vantor_set_warnings(${target})
    else()
        add_library(${target} INTERFACE ${sources})
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# Every test gets a time limit, so a hung test fails instead of stalling the run. Sanitizer builds
# run several times slower.
if(VANTOR_SANITIZER STREQUAL "")
    set(VANTOR_TEST_TIMEOUT 120)
else()
    set(VANTOR_TEST_TIMEOUT 600)
endif()

# Declares the test executable of the calling tests folder: every .cpp directly in it.
#   vantor_add_tests(<target> LINK <libs...>)
function(vantor_add_tests target)
    cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    vantor_set_warnings(${target})
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS "${target}" TIMEOUT ${VANTOR_TEST_TIMEOUT})
endfunction()

include_guard(GLOBAL)

# Warnings for the project's own code (JUCE's sources are compiled without them).
# GCC 12 misreads the iterator juce::ListenerList keeps on the stack while it calls listeners as a
# dangling pointer, in every file that calls one.
function(vantor_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra
                           $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_GREATER_EQUAL:$<CXX_COMPILER_VERSION>,12>>:-Wno-dangling-pointer>)
endfunction()

# The files of the calling folder that match the patterns; with RECURSE also those of its
# subfolders, except the subfolders (and what lies below them) that declare their own targets
# in a CMakeLists.txt.
function(vantor_glob_sources out recurse)
    set(patterns ${ARGN})
    list(TRANSFORM patterns PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    if(NOT recurse)
        file(GLOB sources CONFIGURE_DEPENDS ${patterns})
        set(${out} ${sources} PARENT_SCOPE)
        return()
    endif()
    file(GLOB_RECURSE candidates CONFIGURE_DEPENDS ${patterns})
    file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
    set(sources "")
    foreach(candidate IN LISTS candidates)
        set(owned FALSE)
        foreach(list_file IN LISTS own_lists)
            get_filename_component(own_folder "${list_file}" DIRECTORY)
            string(FIND "${candidate}" "${own_folder}/" position)
            if(position EQUAL 0)
                set(owned TRUE)
            endif()
        endforeach()
        if(NOT owned)
            list(APPEND sources "${candidate}")
        endif()
    endforeach()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# Declares the layer library of the calling folder: every .cpp/.h directly in that folder, with
# RECURSE also those of its family subfolders (see vantor_glob_sources).
# Includes are written from the repository root (#include "dsp/blocks/SampleBlock.h").
#   vantor_add_library(<target> [RECURSE] [DEPENDS <libs...>])
# A folder without sources yet yields an INTERFACE library, so the layer exists in the graph.
function(vantor_add_library target)
    cmake_parse_arguments(ARG "RECURSE" "" "DEPENDS" ${ARGN})
    vantor_glob_sources(sources "${ARG_RECURSE}" "*.cpp" "*.h")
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

# Declares the test executable of the calling tests folder: every .cpp directly in it, with
# RECURSE also those of its subfolders that have no CMakeLists.txt of their own.
#   vantor_add_tests(<target> [RECURSE] LINK <libs...> [PROPERTIES <test properties...>])
# Test properties go to every discovered test (RESOURCE_LOCK keeps tests that share a resource,
# such as the one virtual display, from running at the same time). Tests that hold a lock run one
# after another, so they get a higher cost: ctest starts their chain first and runs the other tests
# beside it rather than after it.
function(vantor_add_tests target)
    cmake_parse_arguments(ARG "RECURSE" "" "LINK;PROPERTIES" ${ARGN})
    vantor_glob_sources(sources "${ARG_RECURSE}" "*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    vantor_set_warnings(${target})
    if("RESOURCE_LOCK" IN_LIST ARG_PROPERTIES)
        list(APPEND ARG_PROPERTIES COST 100)
    endif()
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS "${target}" TIMEOUT ${VANTOR_TEST_TIMEOUT} ${ARG_PROPERTIES})
endfunction()

include_guard(GLOBAL)

# JUCE's modules are INTERFACE targets that carry their sources. They are compiled once per tree,
# into static libraries, and every other target links those, so no consumer compiles JUCE again.
# Plug-in hosting changes only juce_audio_processors, so the modules below it are compiled once,
# into the object library vj_juce_shared_modules, which every JUCE library of the tree archives with
# a juce_audio_processors of its own.
set(VJ_JUCE_SHARED_MODULES
    juce_core juce_events juce_data_structures juce_cryptography juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_formats)

add_library(vj_juce_shared_modules OBJECT)
list(TRANSFORM VJ_JUCE_SHARED_MODULES PREPEND "juce::" OUTPUT_VARIABLE shared_module_targets)
target_link_libraries(vj_juce_shared_modules
    PRIVATE ${shared_module_targets} juce::juce_recommended_config_flags
    INTERFACE juce::juce_recommended_config_flags)
target_compile_definitions(vj_juce_shared_modules PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_VST3_CAN_REPLACE_VST2=0)
# Re-export what consumers need to include the module headers: their include folders and the
# JUCE_MODULE_AVAILABLE_* definitions (juce_audio_processors' too, which every library adds).
foreach(module IN LISTS VJ_JUCE_SHARED_MODULES ITEMS juce_audio_processors)
    target_include_directories(vj_juce_shared_modules SYSTEM PUBLIC
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(vj_juce_shared_modules PUBLIC
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()
# Debian's JUCE decodes images with the system's libpng and libjpeg, and speaks HTTP(S) through
# the system's libcurl.
target_link_libraries(vj_juce_shared_modules PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS
                      juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
# JUCE 7.0.5's curl client reads the content length through a call libcurl has deprecated.
target_compile_options(vj_juce_shared_modules PRIVATE -Wno-deprecated-declarations)
set_target_properties(vj_juce_shared_modules PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE copies empty memory blocks with memcpy(nullptr, nullptr, 0), which clang's UBSan stops
# at; the project's own code keeps the check.
if(VANTOR_SANITIZER STREQUAL "address")
    target_compile_options(vj_juce_shared_modules PRIVATE -fno-sanitize=nonnull-attribute)
endif()

# A JUCE library: the shared modules and juce_audio_processors, compiled with the given
# definitions (the plug-in hosting switches), which also reach every consumer.
#   vj_add_juce_library(<target> [DEFINITIONS <defs...>])
function(vj_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC vj_juce_shared_modules)
    get_target_property(processor_sources juce::juce_audio_processors INTERFACE_JUCE_MODULE_SOURCES)
    target_sources(${target} PRIVATE ${processor_sources})
    # The plug-in SDK headers that module compiles with (JUCE's own copies).
    target_link_libraries(${target} PRIVATE juce::juce_vst3_headers juce::juce_lilv_headers
                          juce::juce_ara_headers)
    target_compile_definitions(${target} PUBLIC ${ARG_DEFINITIONS})
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(VANTOR_SANITIZER STREQUAL "address")
        target_compile_options(${target} PRIVATE -fno-sanitize=nonnull-attribute)
    endif()
endfunction()

# Further JUCE modules on top of a library of vj_add_juce_library, for targets that need modules
# the plug-ins leave out. Only the named modules' own sources are compiled here, with the base
# library's settings; a consumer links this library, which brings the base one, and what the
# modules need from the system (ALSA for juce_audio_devices) reaches only the targets that link it.
#   vj_add_juce_modules(<target> BASE <juce library> MODULES <modules...>)
function(vj_add_juce_modules target)
    cmake_parse_arguments(ARG "" "BASE" "MODULES" ${ARGN})
    add_library(${target} STATIC)
    target_link_libraries(${target} PUBLIC ${ARG_BASE})
    foreach(module IN LISTS ARG_MODULES)
        get_target_property(module_sources juce::${module} INTERFACE_JUCE_MODULE_SOURCES)
        target_sources(${target} PRIVATE ${module_sources})
        target_compile_definitions(${target} PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
        if(TARGET juce::pkgconfig_${module}_LINUX_DEPS)
            target_link_libraries(${target} PRIVATE juce::pkgconfig_${module}_LINUX_DEPS)
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(VANTOR_SANITIZER STREQUAL "address")
        target_compile_options(${target} PRIVATE -fno-sanitize=nonnull-attribute)
    endif()
endfunction()

vj_add_juce_library(vj_juce
    DEFINITIONS JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_VST=0 JUCE_PLUGINHOST_LADSPA=0 JUCE_PLUGINHOST_LV2=0)

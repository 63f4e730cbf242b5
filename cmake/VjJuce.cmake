include_guard(GLOBAL)

# JUCE's modules are INTERFACE targets that carry their sources. They are compiled once, into
# static libraries, and every other target links those, so no consumer compiles JUCE again.
#   vj_add_juce_library(<target> [DEFINITIONS <defs...>])
function(vj_add_juce_library target)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})
    add_library(${target} STATIC)
    set(modules
        juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_cryptography
        juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
        juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_processors)
    target_link_libraries(${target}
        PRIVATE ${modules} juce::juce_recommended_config_flags
        INTERFACE juce::juce_recommended_config_flags)

    set(definitions
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_WEB_BROWSER=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        ${ARG_DEFINITIONS})
    target_compile_definitions(${target} PUBLIC ${definitions})

    # Re-export what consumers need to include the module headers: their include folders and the
    # JUCE_MODULE_AVAILABLE_* definitions.
    foreach(module IN LISTS modules)
        target_include_directories(${target} SYSTEM PUBLIC
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PUBLIC
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    # Debian's JUCE decodes images with the system's libpng and libjpeg, and speaks HTTP(S) through
    # the system's libcurl.
    target_link_libraries(${target} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
    # JUCE 7.0.5's curl client reads the content length through a call libcurl has deprecated.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # JUCE copies empty memory blocks with memcpy(nullptr, nullptr, 0), which clang's UBSan stops
    # at; the project's own code keeps the check.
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

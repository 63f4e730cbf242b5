include_guard(GLOBAL)

# A JUCE build with plug-in hosting, for the programs that load the built plug-ins (the host tests
# and the host benchmark). It shares no code with the plug-ins it loads.
function(vantor_add_hosting_juce)
    if(TARGET vj_juce_host)
        return()
    endif()
    vj_add_juce_library(vj_juce_host
        DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=1 JUCE_PLUGINHOST_LADSPA=0
                    JUCE_PLUGINHOST_LV2=0 FST_DONT_DEPRECATE_UNKNOWN=1)
    target_include_directories(vj_juce_host BEFORE PRIVATE "${PROJECT_SOURCE_DIR}/tests/host/vst2-host-shim")
    target_compile_options(vj_juce_host PRIVATE -Wno-cpp)
endfunction()

# A custom target that lays out the installation folder below a data root as the installer does,
# for plug-in builds whose data folders are fixed below that root.
#   vantor_add_data_root_installation(<target> <data root>)
function(vantor_add_data_root_installation target root)
    set(installation "${root}/common/Vireon/Tavi Vantor")
    add_custom_target(${target}
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${installation}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${VANTOR_INSTALLATION_INFO}" "${VANTOR_FACTORY_PRESETS_DB}"
                "${VANTOR_ASSET_DIR}/box_main.bin" "${VANTOR_USER_MANUAL}" "${installation}"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory "${VANTOR_ASSET_DIR}/assets_box" "${installation}/assets_box"
        COMMENT "Laying out the installation folder below ${root}"
        VERBATIM)
    add_dependencies(${target} vantor_assets vantor_factory_presets_db vantor_user_manual)
endfunction()

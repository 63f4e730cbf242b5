# Typesets the manual: cmake -D GROFF=... -D SOURCE=... -D FIGURES=... -D OUTPUT=... -D VERSION=...
#   -D DATE_EPOCH=... -P RenderManual.cmake
# FIGURES is the folder of the figures drawn at build time; the source includes them from there.
# Any message of groff fails the build, so that a faulty source never ships a damaged page. The
# PDF is written next to OUTPUT and renamed into place, so a failed run leaves no partial file.
foreach(variable GROFF SOURCE FIGURES OUTPUT VERSION DATE_EPOCH)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "RenderManual.cmake needs -D ${variable}=...")
    endif()
endforeach()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(partial "${OUTPUT}.partial")

set(ENV{SOURCE_DATE_EPOCH} "${DATE_EPOCH}")
execute_process(
    COMMAND "${GROFF}" -s -p -t -ms -Tpdf -ww -dpaper=a4 -P-pa4 -I "${FIGURES}" "-dversion=${VERSION}" "${SOURCE}"
    OUTPUT_FILE "${partial}"
    ERROR_VARIABLE messages
    RESULT_VARIABLE result)

if(NOT result EQUAL 0 OR NOT messages STREQUAL "")
    file(REMOVE "${partial}")
    message(FATAL_ERROR "groff could not typeset ${SOURCE} (exit ${result}):\n${messages}")
endif()
file(RENAME "${partial}" "${OUTPUT}")

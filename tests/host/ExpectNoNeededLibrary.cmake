# Fails when the ELF binary BINARY names a library whose file name starts with LIBRARY among the
# libraries it needs at load time.
#   cmake -DBINARY=<file> -DLIBRARY=<name prefix> -P ExpectNoNeededLibrary.cmake
execute_process(COMMAND readelf --dynamic "${BINARY}" RESULT_VARIABLE result OUTPUT_VARIABLE dynamic
                ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf could not read ${BINARY}: ${error}")
endif()
string(REGEX MATCH "\\(NEEDED\\)[^\n]*\\[${LIBRARY}[^]]*\\]" needed "${dynamic}")
if(needed)
    message(FATAL_ERROR "${BINARY} needs ${LIBRARY}: ${needed}")
endif()

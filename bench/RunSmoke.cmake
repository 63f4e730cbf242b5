# One short run of a benchmark whose figures are discarded: the run fails only when the benchmark
# does not run through (it crashes, exits with an error or a case stops with an error).
#   cmake -DBENCHMARK=<executable> -DARGUMENTS=<list> -P RunSmoke.cmake
execute_process(COMMAND "${BENCHMARK}" ${ARGUMENTS}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${BENCHMARK} failed (${result}):\n${errors}")
endif()
string(REGEX MATCHALL "[^\n]*ERROR OCCURRED[^\n]*" failures "${output}")
if(failures)
    message(FATAL_ERROR "${BENCHMARK}: a case stopped with an error:\n${failures}")
endif()

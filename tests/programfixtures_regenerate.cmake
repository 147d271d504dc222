# Fails unless the script remakes the committed program fixtures byte for byte.
# cmake -DSCRIPT=.../remake.sh -DEXPECTED=<committed folder> -DOUTPUT=<scratch folder> -P ...
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND sh "${SCRIPT}" "${OUTPUT}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${SCRIPT} failed: ${failed}")
endif()
file(GLOB made RELATIVE "${OUTPUT}" "${OUTPUT}/*.exe")
file(GLOB committed RELATIVE "${EXPECTED}" "${EXPECTED}/*.exe")
if(NOT made STREQUAL committed)
    message(FATAL_ERROR "the script makes ${made}, the committed fixtures are ${committed}")
endif()
foreach(program ${made})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}/${program}"
                    "${EXPECTED}/${program}" RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${EXPECTED}/${program} is not what ${SCRIPT} makes now: run "
                            "`${SCRIPT} ${EXPECTED}` and commit the result")
    endif()
endforeach()
message(STATUS "${made}: as committed")

# Fails unless the generator writes the committed collection byte for byte.
# cmake -DGENERATOR=... -DHOST=... -DEXPECTED=... -DOUTPUT=... -P collection_regenerates.cmake
execute_process(COMMAND "${GENERATOR}" "${OUTPUT}" --site-host "${HOST}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gencollection failed: ${failed}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${EXPECTED}"
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${EXPECTED} is not what gencollection writes now: "
                        "run `gencollection ${EXPECTED}` and commit the result")
endif()

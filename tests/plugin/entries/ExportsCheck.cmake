# cmake -DNM=<nm> -DBINARY=<module> "-DEXPECTED=<symbol;symbol;...>" -P ExportsCheck.cmake
#
# Fails unless the module's dynamic symbol table defines exactly the EXPECTED names: what a host
# can find in it, nothing missing and nothing extra.
execute_process(COMMAND "${NM}" -D --defined-only "${BINARY}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm failed on ${BINARY}: ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
        list(APPEND found "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT found)
set(wanted ${EXPECTED})
list(SORT wanted)
if(NOT found STREQUAL wanted)
    message(FATAL_ERROR "${BINARY} exports\n  ${found}\nbut should export\n  ${wanted}")
endif()
message(STATUS "${BINARY}: ${found}")

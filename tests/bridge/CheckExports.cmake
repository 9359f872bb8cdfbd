# cmake -DNM=<nm> -DLIBRARY=<libjnivorlamanipulator.so> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${LIBRARY}
  OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" exported "${output}")
list(FILTER exported EXCLUDE REGEX "^$")
list(SORT exported)

set(prefix Java_dravon_kelm_libvorla_manipulator_)
set(expected "")
foreach(name createEditionManager getScene setScene addNode removeNode removeAllNodes changeDragger
             group ungroup getNumChildren)
  list(APPEND expected ${prefix}EditionManager_native_1${name})
endforeach()
foreach(name createManipulator addNode setDraggerType getDraggerType removeNode removeNodeAtPosition
             setChild getNumChildren getSelection)
  list(APPEND expected ${prefix}Manipulator_native_1${name})
endforeach()
foreach(name createManipulatorHandler setActive)
  list(APPEND expected ${prefix}ManipulatorHandler_native_1${name})
endforeach()
list(SORT expected)
list(LENGTH expected count)

if(NOT exported STREQUAL expected)
  set(extra ${exported})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${exported})
  message(FATAL_ERROR "the bridge must export exactly its ${count} natives\n"
                      "  missing: ${missing}\n  unexpected: ${extra}")
endif()
message(STATUS "exactly the ${count} natives are exported")

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)

# The installed bridge finds the installed manipulator library beside it.
execute_process(COMMAND ldd ${prefix}/lib/libjnivorlamanipulator.so OUTPUT_VARIABLE deps)
if(NOT deps MATCHES "libvorlamanipulator.so.0 => ${prefix}/lib/")
  message(FATAL_ERROR "the installed bridge does not find the manipulator library beside it:\n${deps}")
endif()

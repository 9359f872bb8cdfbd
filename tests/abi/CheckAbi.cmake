# Compares a built library's ABI with the dump kept in the repository for its
# soname, with Debian's abi-dumper and abi-compliance-checker. A break without
# a new soname fails; a soname with no dump yet fails too, saying how to make
# one (the README's ABI rule).
#   cmake -DNAME=<library> -DLIBRARY=<file> -DHEADERS=<dir> -DDUMP=<kept dump>
#         -DWORK=<scratch dir> [-DEXPECT_BREAK=ON] -P CheckAbi.cmake
if(NOT EXISTS ${DUMP})
  message(FATAL_ERROR "no ABI dump of ${NAME} for its soname (${DUMP}): a new soname needs one; "
                      "make it with cmake --build <build> --target abi-dumps")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND abi-dumper ${LIBRARY} -o ${WORK}/built.dump -public-headers ${HEADERS} -lver built
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "abi-dumper could not dump ${LIBRARY}:\n${out}${err}")
endif()
execute_process(COMMAND abi-compliance-checker -l ${NAME} -binary -old ${DUMP} -new ${WORK}/built.dump
    -report-path ${WORK}/report.html
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "Binary compatibility: [0-9.]+%" verdict "${out}")
if(EXPECT_BREAK)
  if(rc EQUAL 0)
    message(FATAL_ERROR "the check took a changed ${NAME} for compatible:\n${out}${err}")
  endif()
  message(STATUS "a changed ${NAME} is caught: ${verdict}")
elseif(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME}'s ABI differs from ${DUMP} (${verdict}); bump the soname "
                      "(VORLA_SOVERSION) or undo the change. The report: ${WORK}/report.html\n${out}${err}")
else()
  message(STATUS "${NAME}: ${verdict}")
endif()

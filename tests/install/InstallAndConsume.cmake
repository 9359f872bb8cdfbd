# A scratch folder of its own outside the build tree, so that nothing the
# programs are given can point into it by accident; removed however the test
# ends.
# In the temporary folder the user chose (TMPDIR), else /tmp.
set(tmp /tmp)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(tmp $ENV{TMPDIR})
endif()
execute_process(COMMAND mktemp -d ${tmp}/vorla-install.XXXXXX OUTPUT_VARIABLE WORK_DIR
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "no scratch folder could be made in ${tmp}")
endif()
set(prefix ${WORK_DIR}/prefix)
set(libdir ${prefix}/${LIBDIR})

function(fail)
  file(REMOVE_RECURSE ${WORK_DIR})
  message(FATAL_ERROR ${ARGV})
endfunction()

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("failed (${rc}): ${ARGV}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# The consumer's configure prints no warning of the package's making.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "CMake Warning|CMake Deprecation Warning|Deprecation Warning")
  fail("the consumer's configure failed (${rc}) or warned:\n${out}${err}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)

# The same program built with pkg-config's flags alone, from the files the
# install put in <libdir>/pkgconfig.
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs vorlacore vorlamanipulator
  RESULT_VARIABLE rc OUTPUT_VARIABLE flags ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  fail("pkg-config knows no vorlacore or vorlamanipulator in ${libdir}/pkgconfig:\n${err}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${CXX} -std=c++17 ${CONSUMER_SOURCE}/main.cpp ${flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/pkgconfig-consumer)
run(${WORK_DIR}/pkgconfig-consumer)
message(STATUS "pkg-config consumer: ok")

# find_package with components: each known one found, an unknown one named,
# and the java component refused, naming its package, when the jar is gone.
function(expect_configure what expected components)
  file(MAKE_DIRECTORY ${WORK_DIR}/components)
  file(WRITE ${WORK_DIR}/components/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(components CXX)\nfind_package(vorla 0.1 REQUIRED COMPONENTS ${components})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/components -B ${WORK_DIR}/components/build
      -DCMAKE_PREFIX_PATH=${prefix}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE ${WORK_DIR}/components)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")  # CMake wraps its messages
  if((expected STREQUAL "found" AND NOT rc EQUAL 0) OR
     (NOT expected STREQUAL "found" AND (rc EQUAL 0 OR NOT said MATCHES "${expected}")))
    fail("find_package(vorla COMPONENTS ${components}) (${what}) gave ${rc}:\n${out}${err}")
  endif()
  message(STATUS "find_package components, ${what}: ok")
endfunction()
expect_configure("all three" found "hud manipulator java")
expect_configure("an unknown one" "vorla has no component 'python' \\(its components are hud, manipulator and java\\)"
  "hud python")
file(RENAME ${prefix}/share/java/vorla-manipulator-${VERSION}.jar ${WORK_DIR}/jar)
expect_configure("java without its jar" "install libvorla-manipulator-java" "java")
file(RENAME ${WORK_DIR}/jar ${prefix}/share/java/vorla-manipulator-${VERSION}.jar)

# The installed bridge, in <libdir>/jni, finds the installed manipulator library in <libdir>.
set(jni ${libdir}/jni)
file(READ ${WORK_DIR}/build/bridge.txt bridge)
if(NOT bridge STREQUAL "${jni}/libjnivorlamanipulator.so")
  fail("vorla::jnivorlamanipulator is ${bridge}, not the installed bridge")
endif()
execute_process(COMMAND ldd ${jni}/libjnivorlamanipulator.so OUTPUT_VARIABLE deps)
if(NOT deps MATCHES "libvorlamanipulator.so.0 => ${libdir}/")
  fail("the installed bridge does not find the manipulator library:\n${deps}")
endif()

# A Java program compiled against the installed jar alone, and run with the
# installed tree alone: with the library property, then with java.library.path.
set(jar ${prefix}/share/java/vorla-manipulator.jar)
foreach(installed ${jar} ${prefix}/share/java/vorla-manipulator-${VERSION}.jar
        ${prefix}/share/doc/vorla/javadoc/index.html)
  if(NOT EXISTS ${installed})
    fail("not installed: ${installed}")
  endif()
endforeach()

# Runs a command that must not name anything in the build tree.
function(run_installed output)
  string(FIND "${ARGN}" "${BUILD_DIR}" inBuild)
  if(NOT inBuild EQUAL -1)
    fail("a command names the build tree: ${ARGN}")
  endif()
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${output} "${out}" PARENT_SCOPE)
  set(${output}_ERROR "${err}" PARENT_SCOPE)
  set(${output}_RESULT ${rc} PARENT_SCOPE)
endfunction()

run_installed(compiled ${JAVAC} -d ${WORK_DIR}/classes -cp ${jar} ${JAVA_SOURCE}/Consumer.java)
if(NOT compiled_RESULT EQUAL 0)
  fail("javac against the installed jar failed:\n${compiled_ERROR}")
endif()
set(expected "children 3\ngrouped 2\nungrouped 3\ntype 0054 0061 0062 00E9 65E5 D83D DE00\n")
set(java ${JAVA} -Xcheck:jni --enable-native-access=ALL-UNNAMED -cp ${jar}:${WORK_DIR}/classes)
foreach(where "-Ddravon.kelm.libvorla.library.path=${jni}" "-Djava.library.path=${jni}")
  run_installed(ran ${java} ${where} Consumer)
  if(NOT ran_RESULT EQUAL 0 OR NOT ran STREQUAL expected OR ran_ERROR MATCHES "WARNING")
    fail("the Java program (${where}) printed:\n${ran}${ran_ERROR}\ninstead of:\n${expected}")
  endif()
  message(STATUS "Java program with ${where}: ok")
endforeach()

# On the module path: a program of its own module that requires the binding's,
# then the two linked by jlink into a run-time image of their own, when the
# JDK has its modules for jlink (JAVA_HOME/jmods).
run_installed(compiled ${JAVAC} -d ${WORK_DIR}/module --module-path ${jar}
  ${MODULE_SOURCE}/module-info.java ${MODULE_SOURCE}/vorla/consumer/Main.java)
if(NOT compiled_RESULT EQUAL 0)
  fail("javac of a module against the installed jar failed:\n${compiled_ERROR}")
endif()
set(module_run --enable-native-access=dravon.kelm.libvorla.manipulator -Djava.library.path=${jni}
  -m vorla.consumer/vorla.consumer.Main)
set(module_expected "dravon.kelm.libvorla.manipulator: grouped 1\n")
run_installed(ran ${JAVA} -Xcheck:jni --module-path ${jar}:${WORK_DIR}/module ${module_run})
if(NOT ran_RESULT EQUAL 0 OR NOT ran STREQUAL module_expected OR ran_ERROR MATCHES "WARNING")
  fail("the program on the module path printed:\n${ran}${ran_ERROR}")
endif()
message(STATUS "Java program on the module path: ok")
get_filename_component(java_home ${JAVA} DIRECTORY)
get_filename_component(java_home ${java_home} DIRECTORY)
if(EXISTS ${java_home}/jmods/java.base.jmod)
  run_installed(linked ${java_home}/bin/jlink --module-path ${java_home}/jmods:${jar}:${WORK_DIR}/module
    --add-modules vorla.consumer --output ${WORK_DIR}/image)
  if(NOT linked_RESULT EQUAL 0)
    fail("jlink refused the binding's module:\n${linked}${linked_ERROR}")
  endif()
  run_installed(ran ${WORK_DIR}/image/bin/java -Xcheck:jni ${module_run})
  if(NOT ran_RESULT EQUAL 0 OR NOT ran STREQUAL module_expected OR ran_ERROR MATCHES "WARNING")
    fail("the program in the jlink image printed:\n${ran}${ran_ERROR}")
  endif()
  message(STATUS "jlink image of the program and the binding: ok")
else()
  message(STATUS "no ${java_home}/jmods: the jlink image is not tried")
endif()

# Each way a load can fail says so in the error's own message.
function(expect_load_failure what pattern)
  run_installed(ran ${ARGN} Consumer)
  if(ran_RESULT EQUAL 0 OR NOT ran_ERROR MATCHES "UnsatisfiedLinkError: ${pattern}")
    fail("a failed load (${what}) does not say so:\n${ran_ERROR}")
  endif()
  message(STATUS "failed load, ${what}: ok")
endfunction()
# Not found: every place looked in, and what to set.
expect_load_failure("not found"
  "could not find libjnivorlamanipulator.so on java.library.path \\(.*\\) nor in /usr/lib/[a-z0-9_]+-linux-[a-z0-9]+/jni, /usr/lib/jni; set -Ddravon.kelm.libvorla.library.path="
  ${java})
# A property that names another library fails at load, naming it.
expect_load_failure("not the bridge" "loaded ${libdir}/libvorlamanipulator.so.0 .*it is not the bridge"
  ${java} -Ddravon.kelm.libvorla.library.path=${libdir}/libvorlamanipulator.so.0)
# Found, but its manipulator library is missing: the system's reason.
file(MAKE_DIRECTORY ${WORK_DIR}/alone)
file(COPY ${jni}/libjnivorlamanipulator.so DESTINATION ${WORK_DIR}/alone)
expect_load_failure("a dependency missing"
  "found ${WORK_DIR}/alone/libjnivorlamanipulator.so .*but could not load it: .*libvorlamanipulator.so.0"
  ${java} -Djava.library.path=${WORK_DIR}/alone)
# Native access denied, on a JDK that can deny it.
if(DENY_JAVA)
  expect_load_failure("native access denied" "found .* but native access is denied.*--enable-native-access"
    ${DENY_JAVA} --illegal-native-access=deny -cp ${jar}:${WORK_DIR}/classes -Djava.library.path=${jni})
else()
  message(STATUS "no JDK of 24 or later here: the denied native access case is not tried")
endif()

file(REMOVE_RECURSE ${WORK_DIR})

# JUnit 5 tests run by CTest through Debian's console launcher, in a JVM that
# checks every JNI call (-Xcheck:jni). HotSpot reports JNI misuse as warnings
# without changing the exit code, so any such line fails the test.

find_jar(VORLA_JUNIT_CONSOLE NAMES junit-platform-console-standalone PATHS /usr/share/java REQUIRED)
set(VORLA_JUNIT_COMPILE_JARS
  /usr/share/java/junit-jupiter-api.jar
  /usr/share/java/junit-jupiter-params.jar
  /usr/share/java/apiguardian-api.jar
  /usr/share/java/opentest4j.jar)
set(VORLA_JNI_FAILURE "WARNING in native method|WARNING: JNI local refs|FATAL ERROR in native method")

if(VORLA_SANITIZER STREQUAL "address")
  # Instrumented libraries in an uninstrumented java: the sanitizer runtime
  # must come first, with the C++ runtime already there so that it can wrap
  # __cxa_throw, and LeakSanitizer cannot run at the JVM's exit.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE _vorla_libasan OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
    OUTPUT_VARIABLE _vorla_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(VORLA_JAVA_SANITIZER_ENV "LD_PRELOAD=${_vorla_libasan}:${_vorla_libstdcxx}" "ASAN_OPTIONS=detect_leaks=0")
endif()

# vorla_add_junit_test(<name> CLASS <class> CLASSPATH <jar-or-target>...
#                      LIBRARY_PATH <dir>... [ENVIRONMENT <var=value>...]
#                      [JAVA <java executable>] [JVM_OPTIONS <option>...])
function(vorla_add_junit_test name)
  cmake_parse_arguments(ARG "" "CLASS;JAVA" "CLASSPATH;LIBRARY_PATH;ENVIRONMENT;JVM_OPTIONS" ${ARGN})
  if(NOT ARG_JAVA)
    set(ARG_JAVA ${Java_JAVA_EXECUTABLE})
  endif()
  set(classpath "")
  foreach(entry IN LISTS ARG_CLASSPATH)
    if(TARGET ${entry})
      get_target_property(entry ${entry} JAR_FILE)
    endif()
    list(APPEND classpath ${entry})
  endforeach()
  string(REPLACE ";" ":" classpath "${classpath}")
  string(REPLACE ";" ":" libraryPath "${ARG_LIBRARY_PATH}")
  add_test(NAME ${name}
    COMMAND ${ARG_JAVA} -Xcheck:jni -XX:+DisplayVMOutputToStderr ${ARG_JVM_OPTIONS}
            -Djava.library.path=${libraryPath}
            -jar ${VORLA_JUNIT_CONSOLE} --disable-banner --disable-ansi-colors --details=tree
            --fail-if-no-tests --class-path ${classpath} --select-class ${ARG_CLASS})
  set_tests_properties(${name} PROPERTIES
    LABELS java
    FAIL_REGULAR_EXPRESSION "${VORLA_JNI_FAILURE}"
    ENVIRONMENT "${ARG_ENVIRONMENT};${VORLA_JAVA_SANITIZER_ENV}")
endfunction()

# vorla_other_jdks(<variable>): the java executables of the JDKs of version 17
# or newer under /usr/lib/jvm other than the one the build uses, each as
# "<feature version>;<java>" pairs flattened into one list.
function(vorla_other_jdks variable)
  get_filename_component(own ${Java_JAVA_EXECUTABLE} REALPATH)
  file(GLOB releases /usr/lib/jvm/*/release)
  set(found "")
  set(seen ${own})
  foreach(release IN LISTS releases)
    get_filename_component(home ${release} DIRECTORY)
    get_filename_component(java ${home}/bin/java REALPATH)
    if(NOT EXISTS ${java} OR java IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${java})
    file(STRINGS ${release} version REGEX "^JAVA_VERSION=")
    if(version MATCHES "^JAVA_VERSION=\"([0-9]+)")
      if(CMAKE_MATCH_1 GREATER_EQUAL 17)
        list(APPEND found ${CMAKE_MATCH_1} ${java})
      endif()
    endif()
  endforeach()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

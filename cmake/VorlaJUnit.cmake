# JUnit 5 tests run by CTest through Debian's console launcher, in a JVM that
# checks every JNI call (-Xcheck:jni). HotSpot reports JNI misuse as warnings
# without changing the exit code, so any such line fails the test.

find_jar(VORLA_JUNIT_CONSOLE NAMES junit-platform-console-standalone PATHS /usr/share/java REQUIRED)
set(VORLA_JUNIT_COMPILE_JARS "")
foreach(jar junit-jupiter-api junit-jupiter-params apiguardian-api opentest4j)
  string(MAKE_C_IDENTIFIER "VORLA_JAR_${jar}" variable)
  find_jar(${variable} NAMES ${jar} PATHS /usr/share/java REQUIRED)
  list(APPEND VORLA_JUNIT_COMPILE_JARS ${${variable}})
endforeach()
# JNI misuse, and the warning that JDK 24 and later print for a native library
# loaded without native access enabled (a future JDK refuses it).
set(VORLA_JNI_FAILURE "WARNING in native method|WARNING: JNI local refs|FATAL ERROR in native method|restricted method")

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

include(VorlaJdks)
vorla_jdks(VORLA_JDKS)
set(_jdks ${VORLA_JDKS})
set(_names "")
while(_jdks)
  list(POP_FRONT _jdks _version _name _java)
  list(APPEND _names "${_name} (${_java})")
endwhile()
list(JOIN _names ", " _names)
message(STATUS "JUnit suites run on ${_names}")

# vorla_add_junit_test(<name> CLASS <class> CLASSPATH <jar-or-target>...
#                      LIBRARY_PATH <dir>... [ENVIRONMENT <var=value>...]
#                      [JVM_OPTIONS <option>...] [PROPERTIES <property> <value>...]
#                      [SAME_ON_EVERY_JDK])
# adds the test <name>.<jdk name> (java.CycleTest.jdk17) for every JDK of
# vorla_jdks, each with native access enabled (every JDK from 17 on knows
# the option). The runs on JDKs other than the build's are labelled other-jdk
# too, for a machine that has more JDKs than a fresh one (./vorla test --other-jdks).
# SAME_ON_EVERY_JDK: a suite whose subject no JDK changes (the editor's, whose
# natives are its own); its runs on the other JDKs are labelled full too, for
# the full pass and CI only, not the quick round.
function(vorla_add_junit_test name)
  cmake_parse_arguments(ARG "SAME_ON_EVERY_JDK" "CLASS" "CLASSPATH;LIBRARY_PATH;ENVIRONMENT;JVM_OPTIONS;PROPERTIES" ${ARGN})
  set(classpath "")
  foreach(entry IN LISTS ARG_CLASSPATH)
    if(TARGET ${entry})
      get_target_property(entry ${entry} JAR_FILE)
    endif()
    list(APPEND classpath ${entry})
  endforeach()
  string(REPLACE ";" ":" classpath "${classpath}")
  string(REPLACE ";" ":" libraryPath "${ARG_LIBRARY_PATH}")
  set(jdks ${VORLA_JDKS})
  set(other FALSE)
  while(jdks)
    list(POP_FRONT jdks version jdk java)
    add_test(NAME ${name}.${jdk}
      COMMAND ${java} -Xcheck:jni -XX:+DisplayVMOutputToStderr --enable-native-access=ALL-UNNAMED
              ${ARG_JVM_OPTIONS} -Djava.library.path=${libraryPath}
              -jar ${VORLA_JUNIT_CONSOLE} --disable-banner --disable-ansi-colors --details=tree
              --fail-if-no-tests --class-path ${classpath} --select-class ${ARG_CLASS})
    set_tests_properties(${name}.${jdk} PROPERTIES
      LABELS java
      FAIL_REGULAR_EXPRESSION "${VORLA_JNI_FAILURE}"
      ENVIRONMENT "${ARG_ENVIRONMENT};${VORLA_JAVA_SANITIZER_ENV}"
      ${ARG_PROPERTIES})
    if(other)
      set_property(TEST ${name}.${jdk} APPEND PROPERTY LABELS other-jdk)
      if(ARG_SAME_ON_EVERY_JDK)
        set_property(TEST ${name}.${jdk} APPEND PROPERTY LABELS full)
      endif()
    endif()
    set(other TRUE)
  endwhile()
endfunction()

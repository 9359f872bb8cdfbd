# The JDKs on this machine, for the suites and benchmarks that run on each.

# vorla_jdks(<variable>): "<feature version>;<java executable>" pairs, the
# build's own JDK first, then every other JDK of version 17 or newer under
# /usr/lib/jvm.
function(vorla_jdks variable)
  get_filename_component(own ${Java_JAVA_EXECUTABLE} REALPATH)
  set(found ${Java_VERSION_MAJOR} ${Java_JAVA_EXECUTABLE})
  set(seen ${own})
  file(GLOB releases /usr/lib/jvm/*/release)
  foreach(release IN LISTS releases)
    get_filename_component(home ${release} DIRECTORY)
    get_filename_component(java ${home}/bin/java REALPATH)
    if(NOT EXISTS ${java} OR java IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${java})
    file(STRINGS ${release} version REGEX "^JAVA_VERSION=")
    if(version MATCHES "^JAVA_VERSION=\"([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 17)
      list(APPEND found ${CMAKE_MATCH_1} ${java})
    endif()
  endforeach()
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# vorla_newest_jdk(<variable> <version>): the java executable of the newest
# JDK of that feature version or later among vorla_jdks, or "" if none.
function(vorla_newest_jdk variable minimum)
  vorla_jdks(jdks)
  set(newest "")
  set(newestVersion 0)
  while(jdks)
    list(POP_FRONT jdks version java)
    if(version GREATER_EQUAL minimum AND version GREATER newestVersion)
      set(newest ${java})
      set(newestVersion ${version})
    endif()
  endwhile()
  set(${variable} ${newest} PARENT_SCOPE)
endfunction()

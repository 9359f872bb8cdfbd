# Build settings shared by every target of the project, attached per target.

add_library(vorla_build_options INTERFACE)
target_compile_features(vorla_build_options INTERFACE cxx_std_17)
target_compile_options(vorla_build_options INTERFACE -Wall -Wextra)

if(VORLA_SANITIZER STREQUAL "address")
  # Any report fails the run; GCC's 'undefined' group leaves float-cast-overflow out.
  set(_vorla_sanitize -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(VORLA_SANITIZER STREQUAL "thread")
  set(_vorla_sanitize -fsanitize=thread)
elseif(NOT VORLA_SANITIZER STREQUAL "")
  message(FATAL_ERROR "VORLA_SANITIZER must be '', 'address' or 'thread', not '${VORLA_SANITIZER}'")
endif()
if(_vorla_sanitize)
  target_compile_options(vorla_build_options INTERFACE ${_vorla_sanitize})
  target_link_options(vorla_build_options INTERFACE ${_vorla_sanitize})
endif()

# vorla_target_defaults(<target>): C++17, warnings, sanitizers, and hidden
# symbols, so that a library exports only what it marks for export.
function(vorla_target_defaults target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:vorla_build_options>)
  set_target_properties(${target} PROPERTIES
    CXX_EXTENSIONS OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# cmake -DNM=<nm> -DLIBRARY=<libvorlacore.so> -P CheckExports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

set(required
  _ZN4kelm12libvorlacore9CameraHUDC1Ev          # CameraHUD()
  _ZN4kelm12libvorlacore9CameraHUDC2Ev
  _ZN4kelm12libvorlacore9CameraHUDC1ERKS1_      # CameraHUD(const CameraHUD&)
  _ZN4kelm12libvorlacore9CameraHUDC2ERKS1_
  _ZN4kelm12libvorlacore9CameraHUDD0Ev          # ~CameraHUD()
  _ZN4kelm12libvorlacore9CameraHUDD1Ev
  _ZN4kelm12libvorlacore9CameraHUDD2Ev
  _ZTVN4kelm12libvorlacore9CameraHUDE           # vtable
  _ZTIN4kelm12libvorlacore9CameraHUDE           # typeinfo
  _ZTSN4kelm12libvorlacore9CameraHUDE)          # typeinfo name
set(failed FALSE)
foreach(symbol IN LISTS required)
  if(NOT symbols MATCHES " ${symbol}\n")
    message(SEND_ERROR "missing export: ${symbol}")
    set(failed TRUE)
  endif()
endforeach()
string(REGEX MATCHALL "[^\n]*HUDCullCallback[^\n]*" leaked "${symbols}")
if(leaked)
  message(SEND_ERROR "HUDCullCallback must stay private, but exported: ${leaked}")
  set(failed TRUE)
endif()
if(failed)
  message(FATAL_ERROR "export check failed for ${LIBRARY}")
endif()
message(STATUS "CameraHUD exported whole, HUDCullCallback private")

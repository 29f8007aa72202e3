# Fails when the plug-in PLUGIN leaves a symbol of the library undefined
# (an Rd* function, a ridgel:: name, or RdCaptureBase's vtable, typeinfo or
# destructor).
execute_process(COMMAND nm -u -C ${PLUGIN} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${PLUGIN}")
endif()
string(REPLACE "\n" ";" lines "${out}")
foreach(line IN LISTS lines)
  if(line MATCHES "Rd[A-Z]|ridgel::")
    message(FATAL_ERROR "the plug-in needs a library symbol: ${line}")
  endif()
endforeach()
message(STATUS "undefined symbols of the plug-in:\n${out}")

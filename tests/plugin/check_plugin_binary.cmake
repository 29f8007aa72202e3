# Checks that PLUGIN needs libusb-0.1.so.4 and defines no dynamic symbol but
# getCapPlugins.
execute_process(COMMAND readelf -d ${PLUGIN} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${PLUGIN}")
endif()
if(NOT dynamic MATCHES "NEEDED[^\n]*\\[libusb-0\\.1\\.so\\.4\\]")
  message(FATAL_ERROR "${PLUGIN} does not need libusb-0.1.so.4:\n${dynamic}")
endif()
set(LIBRARY ${PLUGIN})
set(EXPECTED ${CMAKE_CURRENT_LIST_DIR}/expected_exports.txt)
include(${CMAKE_CURRENT_LIST_DIR}/../frontend/check_exports.cmake)

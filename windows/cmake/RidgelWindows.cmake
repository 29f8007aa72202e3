# Settings shared by the Windows DLL projects under windows/: our Windows
# jni_md.h beside the JDK's portable jni.h, DLLs that import only system
# DLLs, and tests that run the cross-built programs under wine.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
  message(FATAL_ERROR "Configure with a toolchain file from windows/cmake (mingw-i686.cmake or mingw-x86_64.cmake)")
endif()

# The natives never throw and use no run-time type information; libgcc and
# libstdc++ are linked in so that no toolchain DLL has to ship beside ours.
add_compile_options(-Wall -Wextra -fno-exceptions -fno-rtti)
add_link_options(-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)

set(RIDGEL_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR}/..)

# jni.h is portable C; only jni_md.h differs between platforms.
find_path(RIDGEL_JNI_INCLUDE_DIR jni.h
  HINTS $ENV{JAVA_HOME}/include
  PATHS /usr/lib/jvm/default-java/include
  NO_CMAKE_FIND_ROOT_PATH)
if(NOT RIDGEL_JNI_INCLUDE_DIR)
  message(FATAL_ERROR "jni.h not found: set RIDGEL_JNI_INCLUDE_DIR to a JDK's include folder")
endif()

# The library's header-only byte-order helpers (src/common/byte_io.h); the
# DLLs see that folder and nothing else of the library's sources.
add_library(ridgel_windows_byte_io INTERFACE)
target_include_directories(ridgel_windows_byte_io INTERFACE ${RIDGEL_WINDOWS_DIR}/../src/common)

add_library(ridgel_windows_jni INTERFACE)
# Our folder comes first so jni.h picks up our jni_md.h, not the JDK's Linux one.
target_include_directories(ridgel_windows_jni INTERFACE
  ${RIDGEL_WINDOWS_DIR}/include ${RIDGEL_JNI_INCLUDE_DIR})

# Every program and DLL of one build tree lands in one folder, so a test
# program finds the DLLs it loads beside itself.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Wine runs the tests in a prefix of its own; one prefix may serve several
# build trees (a 64-bit prefix runs 32-bit programs too).
set(RIDGEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "wine prefix for the tests")
# The loader that runs this tree's programs. 64-bit programs go straight to
# wine's 64-bit loader (Debian keeps it in /usr/lib/wine), so they need no
# 32-bit support on the host: the wine command starts the 32-bit loader
# first. Where wine has a single loader, wine it is.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_program(RIDGEL_WINE_LOADER NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine
    DOC "wine loader for the 64-bit tests")
else()
  find_program(RIDGEL_WINE_LOADER wine DOC "wine loader for the 32-bit tests")
endif()
find_program(RIDGEL_XVFB_RUN xvfb-run)

enable_testing()

# Adds a test (label "wine") that runs a cross-built program under wine,
# optionally inside a virtual X display (for programs that make windows).
function(ridgel_wine_test name target)
  cmake_parse_arguments(ARG "X_DISPLAY" "" "" ${ARGN})
  if(NOT RIDGEL_WINE_LOADER)
    message(STATUS "wine not found: ${name} is not run")
    return()
  endif()
  set(options "")
  if(ARG_X_DISPLAY)
    if(NOT RIDGEL_XVFB_RUN)
      message(STATUS "xvfb-run not found: ${name} is not run")
      return()
    endif()
    set(options --x-display)
  endif()
  add_test(NAME ${name}
    COMMAND bash ${RIDGEL_WINDOWS_DIR}/testing/run_under_wine.sh ${options}
            ${RIDGEL_WINE_LOADER} $<TARGET_FILE:${target}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "WINEPREFIX=${RIDGEL_WINEPREFIX}" LABELS wine)
endfunction()

# Adds a test that checks a DLL's tables with objdump: the exported names are
# exactly those listed in expected_exports, every import comes from a system
# DLL, and imports from each DLL in ordinal_only_dlls are by ordinal alone.
function(ridgel_dll_tables_test name target expected_exports)
  cmake_parse_arguments(ARG "" "" "ORDINAL_ONLY_DLLS" ${ARGN})
  add_test(NAME ${name}
    COMMAND bash ${RIDGEL_WINDOWS_DIR}/testing/check_dll_tables.sh
            ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}> ${expected_exports} ${ARG_ORDINAL_ONLY_DLLS})
endfunction()

# Cross-builds 32-bit Windows binaries with Debian's mingw-w64 (win32 thread
# model, so no winpthread DLL is needed beside them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(RIDGEL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The install folders (GNUInstallDirs), and whether the library folder is
# one that the linker and the loader search by themselves, as the system's
# is for the prefix /usr (lib/x86_64-linux-gnu). Installed there, the tools
# get no run path and ridgel.pc names its folders plainly, as the system's
# own packages do; anywhere else (/usr/local, /opt/..., a folder of one's
# own) the installed tree finds itself from where it lies, so that it works
# wherever it is installed (cmake --install --prefix included).
include(GNUInstallDirs)

list(FIND CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" ridgel_platform_libdir)
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" ridgel_compiler_libdir)
if(ridgel_platform_libdir EQUAL -1 AND ridgel_compiler_libdir EQUAL -1)
  set(RIDGEL_SYSTEM_LIBDIR OFF)
else()
  set(RIDGEL_SYSTEM_LIBDIR ON)
endif()

# What `cmake --install` puts under the prefix for other projects: the
# library, its headers, the jar, a pkg-config file and the CMake package
# `ridgel` (imported target ridgel::ridgeljava). The plug-in and the tools
# install from their own folders.
include(CMakePackageConfigHelpers)

set(RIDGEL_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ridgel)

install(TARGETS ridgeljava EXPORT ridgelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/ridgel/ridgel.h
              ${PROJECT_SOURCE_DIR}/include/ridgel/ridgel_capture.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ridgel)
install_jar(ridgeljava_jar DESTINATION ${CMAKE_INSTALL_DATADIR}/java)

install(EXPORT ridgelTargets NAMESPACE ridgel:: DESTINATION ${RIDGEL_CMAKE_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ridgelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ridgelConfig.cmake
  INSTALL_DESTINATION ${RIDGEL_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ridgelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ridgelConfig.cmake ${PROJECT_BINARY_DIR}/ridgelConfigVersion.cmake
  DESTINATION ${RIDGEL_CMAKE_PACKAGE_DIR})

# The pkg-config file finds the prefix from its own folder, so that the
# tree works wherever it is installed (cmake --install --prefix included).
# For the system's library folder it names its folders plainly instead, as
# the system's packages do: pkg-config then knows /usr/include and the
# library folder as the system's and leaves them out of the flags it gives.
file(RELATIVE_PATH ridgel_pc_libdir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH ridgel_pc_includedir ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
if(RIDGEL_SYSTEM_LIBDIR)
  set(RIDGEL_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH ridgel_pc_up ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  set(RIDGEL_PC_PREFIX "\${pcfiledir}/${ridgel_pc_up}")
endif()
string(REGEX REPLACE "/$" "" RIDGEL_PC_PREFIX "${RIDGEL_PC_PREFIX}")
set(RIDGEL_PC_LIBDIR "\${prefix}/${ridgel_pc_libdir}")
set(RIDGEL_PC_INCLUDEDIR "\${prefix}/${ridgel_pc_includedir}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ridgel.pc.in ${PROJECT_BINARY_DIR}/ridgel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ridgel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The library's sources: every .cpp under src/, one subsystem per folder.
# New files are picked up when CMake runs again (CONFIGURE_DEPENDS).
file(GLOB_RECURSE RIDGEL_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/common/*.cpp
  ${PROJECT_SOURCE_DIR}/src/nbis/*.cpp
  ${PROJECT_SOURCE_DIR}/src/features/*.cpp
  ${PROJECT_SOURCE_DIR}/src/matching/*.cpp
  ${PROJECT_SOURCE_DIR}/src/frontend/*.cpp)

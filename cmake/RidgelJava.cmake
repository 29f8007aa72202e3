# The Java side of the shared object: the classes com.morvane.ridgeljava.RidgelJavaNative
# and RidgelCodes (the C API's named codes) compiled into ridgeljava.jar, and the JNI
# header that javac generates from RidgelJavaNative, against which the natives in
# src/frontend/java/ are compiled (a native whose signature differs from the class's
# declaration does not compile).
find_package(Java 17 REQUIRED COMPONENTS Development)
include(UseJava)

# FindJNI looks under JAVA_HOME; take it from the JDK that holds javac.
if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" ridgel_javac_path)
  get_filename_component(ridgel_java_bin "${ridgel_javac_path}" DIRECTORY)
  get_filename_component(JAVA_HOME "${ridgel_java_bin}" DIRECTORY)
  set(ENV{JAVA_HOME} "${JAVA_HOME}")
endif()
find_package(JNI REQUIRED)

set(CMAKE_JAVA_COMPILE_FLAGS -Xlint:all -Werror)
add_jar(ridgeljava_jar
  SOURCES ${PROJECT_SOURCE_DIR}/java/com/morvane/ridgeljava/RidgelJavaNative.java
          ${PROJECT_SOURCE_DIR}/java/com/morvane/ridgeljava/RidgelCodes.java
  OUTPUT_NAME ridgeljava
  GENERATE_NATIVE_HEADERS ridgeljava_native_headers)

# Include paths of the natives: jni.h and the generated header.
add_library(ridgel_jni_usage INTERFACE)
target_include_directories(ridgel_jni_usage INTERFACE ${JNI_INCLUDE_DIRS})
target_link_libraries(ridgel_jni_usage INTERFACE ridgeljava_native_headers)

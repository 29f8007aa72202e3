// Machine-dependent JNI types for Windows, paired with the JDK's portable
// jni.h. The Windows DLLs export their natives through .def files, so
// JNIEXPORT marks nothing: a dllexport mark would add an undecorated twin of
// every 32-bit standard-call name.
#ifndef RIDGEL_WINDOWS_JNI_MD_H
#define RIDGEL_WINDOWS_JNI_MD_H

#define JNIEXPORT
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

#endif

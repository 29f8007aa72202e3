// The capture callbacks of the Java binding: C callbacks that call the
// static methods "callbackStatus", "callbackFinger" and "callbackImage" of
// the Java class back, on whatever thread the capture manager relays from.
#pragma once

#include <jni.h>

namespace ridgel::java {

// Records the virtual machine, the class (as a global reference) and the
// three callback methods for the callbacks below. A method the class does
// not declare is left out, and its events are dropped. False when nothing
// could be recorded (an exception may then be pending).
bool recordCallbackTarget(JNIEnv* env, jclass javaClass);

void javaStatusCallback(const char* idSensor, int event);
void javaFingerCallback(const char* idSensor, int event);
void javaImageCallback(const char* idSensor, int width, int height, const unsigned char* rawImage,
                       int res);

}  // namespace ridgel::java

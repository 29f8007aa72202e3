// Calls from capture threads into Java.
#include "frontend/java/java_callbacks.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace ridgel::java {

namespace {

// What the callbacks call. Set by the capture-initialise native; a class
// reference, once made global, is never deleted, since a callback on another
// thread may still hold it.
struct CallbackTarget {
  JavaVM* vm = nullptr;
  jclass javaClass = nullptr;
  jmethodID status = nullptr;
  jmethodID finger = nullptr;
  jmethodID image = nullptr;
};

std::mutex& targetMutex() {
  static std::mutex m;
  return m;
}

CallbackTarget& target() {
  static CallbackTarget t;
  return t;
}

CallbackTarget currentTarget() {
  std::lock_guard<std::mutex> lock(targetMutex());
  return target();
}

// The static method `name`, or null (with the NoSuchMethodError cleared).
jmethodID staticMethod(JNIEnv* env, jclass javaClass, const char* name, const char* signature) {
  jmethodID id = env->GetStaticMethodID(javaClass, name, signature);
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return nullptr;
  }
  return id;
}

// The calling thread's environment for one callback: the thread is attached
// when it has none, and only then detached again at the end.
class ThreadEnvironment {
 public:
  explicit ThreadEnvironment(JavaVM* vm) : vm_(vm) {
    void* env = nullptr;
    const jint got = vm->GetEnv(&env, JNI_VERSION_1_2);
    if (got == JNI_OK) {
      env_ = static_cast<JNIEnv*>(env);
    } else if (got == JNI_EDETACHED) {
      JNIEnv* attachedEnv = nullptr;
      if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attachedEnv), nullptr) == JNI_OK) {
        env_ = attachedEnv;
        attached_ = true;
      }
    }
  }
  ~ThreadEnvironment() {
    if (attached_) vm_->DetachCurrentThread();
  }
  ThreadEnvironment(const ThreadEnvironment&) = delete;
  ThreadEnvironment& operator=(const ThreadEnvironment&) = delete;

  JNIEnv* get() const { return env_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

// Deletes a local reference at the end of a callback, so a thread that
// stays attached (a Java thread, or a native call's own thread) gathers none.
class LocalRef {
 public:
  LocalRef(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
  ~LocalRef() {
    if (ref_ != nullptr) env_->DeleteLocalRef(ref_);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  jobject get() const { return ref_; }

 private:
  JNIEnv* env_;
  jobject ref_;
};

// Runs call(env, sensorString) for one event. Nothing escapes: a Java
// exception thrown by the callback method is cleared, so it neither breaks
// the next callback nor surfaces in an unrelated Java call.
template <typename Call>
void callJava(jmethodID CallbackTarget::*method, const char* idSensor, Call&& call) {
  if (idSensor == nullptr) return;
  try {
    const CallbackTarget t = currentTarget();
    if (t.vm == nullptr || t.*method == nullptr) return;
    ThreadEnvironment thread(t.vm);
    JNIEnv* env = thread.get();
    if (env == nullptr) return;
    // A callback on a Java thread may arrive while that thread has an
    // exception pending (e.g. inside a native); leave it for its owner.
    if (env->ExceptionCheck()) return;
    LocalRef sensor(env, env->NewStringUTF(idSensor));
    if (sensor.get() != nullptr) call(env, t.javaClass, t.*method, static_cast<jstring>(sensor.get()));
    if (env->ExceptionCheck()) env->ExceptionClear();
  } catch (...) {
  }
}

}  // namespace

bool recordCallbackTarget(JNIEnv* env, jclass javaClass) {
  JavaVM* vm = nullptr;
  if (env->GetJavaVM(&vm) != JNI_OK) return false;
  CallbackTarget next;
  next.vm = vm;
  {
    std::lock_guard<std::mutex> lock(targetMutex());
    const jclass known = target().javaClass;
    if (known != nullptr && env->IsSameObject(known, javaClass)) next.javaClass = known;
  }
  if (next.javaClass == nullptr) {
    next.javaClass = static_cast<jclass>(env->NewGlobalRef(javaClass));
    if (next.javaClass == nullptr) return false;
  }
  next.status = staticMethod(env, next.javaClass, "callbackStatus", "(Ljava/lang/String;I)V");
  next.finger = staticMethod(env, next.javaClass, "callbackFinger", "(Ljava/lang/String;I)V");
  next.image = staticMethod(env, next.javaClass, "callbackImage", "(Ljava/lang/String;II[BI)V");
  std::lock_guard<std::mutex> lock(targetMutex());
  target() = next;
  return true;
}

void javaStatusCallback(const char* idSensor, int event) {
  // The built-in file device announces itself on every capture
  // initialisation; Java applications do not see it.
  if (idSensor != nullptr && std::strcmp(idSensor, "File") == 0) return;
  callJava(&CallbackTarget::status, idSensor,
           [event](JNIEnv* env, jclass c, jmethodID m, jstring sensor) {
             env->CallStaticVoidMethod(c, m, sensor, static_cast<jint>(event));
           });
}

void javaFingerCallback(const char* idSensor, int event) {
  callJava(&CallbackTarget::finger, idSensor,
           [event](JNIEnv* env, jclass c, jmethodID m, jstring sensor) {
             env->CallStaticVoidMethod(c, m, sensor, static_cast<jint>(event));
           });
}

void javaImageCallback(const char* idSensor, int width, int height, const unsigned char* rawImage,
                       int res) {
  if (rawImage == nullptr || width <= 0 || height <= 0) return;
  const int64_t size = static_cast<int64_t>(width) * height;
  if (size > 0x7fffffff) return;
  callJava(&CallbackTarget::image, idSensor,
           [=](JNIEnv* env, jclass c, jmethodID m, jstring sensor) {
             // Java gets its own copy; the sender's buffer lives only for
             // this call.
             LocalRef pixels(env, env->NewByteArray(static_cast<jsize>(size)));
             if (pixels.get() == nullptr) return;
             env->SetByteArrayRegion(static_cast<jbyteArray>(pixels.get()), 0,
                                     static_cast<jsize>(size),
                                     reinterpret_cast<const jbyte*>(rawImage));
             env->CallStaticVoidMethod(c, m, sensor, static_cast<jint>(width),
                                       static_cast<jint>(height), pixels.get(),
                                       static_cast<jint>(res));
           });
}

}  // namespace ridgel::java

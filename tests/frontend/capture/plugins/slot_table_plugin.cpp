// A capture plug-in written from the interface's slot table alone, with its
// own definition of the interface class and no library header: a virtual
// destructor, then the 21 operations in slot order. Reserved slot k answers
// 1000 + k so that a call landing in the wrong slot shows.
#include <cstring>

// The callback types are restated here without the library header. ImageFn takes six arguments,
// and startCapture fills its two trailing ints with 500 each.
typedef void (*StatusFn)(const char*, int);
typedef void (*FingerFn)(const char*, int);
typedef void (*ImageFn)(const char*, int, int, const unsigned char*, int, int);

// The interface as its slot table describes it.
class RdCaptureBase {
 public:
  // The virtual destructor takes two slots (complete and deleting) in the common C++ ABI, so
  // startCapture lands in slot 2. Declaration order fixes every slot number, and moving any line
  // would shift all the slots after it.
  virtual ~RdCaptureBase() {}                                                                // 0, 1
  virtual int startCapture(const char*, FingerFn, ImageFn, int) = 0;                         // 2
  virtual int stopCapture(const char*) = 0;                                                  // 3
  virtual int initialize(StatusFn) = 0;                                                      // 4
  virtual int finalize() = 0;                                                                // 5
  virtual const char* getName() = 0;                                                         // 6
  virtual int getSensorInfo(const char*, const char**) = 0;                                  // 7
  virtual int reserved8(const char*) = 0;                                                    // 8
  virtual int reserved9(const char*, unsigned char) = 0;                                     // 9
  virtual int reserved10(const char*, void*) = 0;                                            // 10
  virtual int setSensorOption(const char*, unsigned char) = 0;                               // 11
  virtual int getSensorOption(const char*, unsigned char*) = 0;                              // 12
  virtual int reserved13(const char*, unsigned char) = 0;                                    // 13
  virtual int reserved14(const char*, void*) = 0;                                            // 14
  virtual int reserved15(const char*, int) = 0;                                              // 15
  virtual int reserved16(const char*, int) = 0;                                              // 16
  virtual int reserved17(const char*, int) = 0;                                              // 17
  virtual int reserved18(const char*, int) = 0;                                              // 18
  virtual int reserved19(const char*, unsigned char) = 0;                                    // 19
  virtual int reserved20(const char*, void*) = 0;                                            // 20
  virtual int reserved21(const char*, unsigned char, unsigned char) = 0;                     // 21
  virtual int reserved22(const char*, void*, void*) = 0;                                     // 22
};

namespace {

// This class has no override keywords because it derives from the local class above, which it must
// match slot for slot.
class SlotTableCapture : public RdCaptureBase {
 public:
  // Slot 2: sends one touch at once (finger down, a 4 x 2 image, finger up).
  int startCapture(const char* id, FingerFn finger, ImageFn image, int reserved) {
    // Refuses with -4 when reserved is nonzero or the id does not begin with "Slot"; "Slot7"
    // passes, while "Slo" or "Xlot7" does not.
    if (reserved != 0 || std::strncmp(id, "Slot", 4) != 0) return -4;
    // The known first (10) and last (80) pixels let the test check that the image pointer and the
    // 4 x 2 size arrive intact.
    unsigned char pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    // Finger down (11), the image, then finger up (10), all on the caller's thread before the
    // method returns.
    finger(id, 11);
    image(id, 4, 2, pixels, 500, 500);
    finger(id, 10);
    // Counts only successful starts; stopCapture answers -12 until there has been one.
    ++starts_;
    return 0;
  }
  int stopCapture(const char*) { return starts_ > 0 ? 0 : -12; }           // 3
  int initialize(StatusFn status) {                                       // 4
    // A null status callback is refused with -1 before anything is reported.
    if (status == nullptr) return -1;
    status("Slot", 21);
    return 0;
  }
  // Always -9, so a test can see whether a caller passes this answer on or ignores it.
  int finalize() { return -9; }                                            // 5
  const char* getName() { return "Slot"; }                                 // 6
  // Writes info unconditionally, so the caller must pass a valid pointer.
  int getSensorInfo(const char*, const char** info) {                      // 7
    *info = "slot table sensor";
    return 0;
  }
  // Reserved slot k answers 1000 + k, so a call that reaches the wrong slot gives a different
  // number than the test expects.
  int reserved8(const char*) { return 1008; }
  int reserved9(const char*, unsigned char) { return 1009; }
  int reserved10(const char*, void*) { return 1010; }
  // Stores the value in option_, where getSensorOption reads it back; the sensor id is ignored, so
  // every sensor shares one option.
  int setSensorOption(const char*, unsigned char value) {                  // 11
    option_ = value;
    return 0;
  }
  int getSensorOption(const char*, unsigned char* value) {                 // 12
    *value = option_;
    return 0;
  }
  int reserved13(const char*, unsigned char) { return 1013; }
  int reserved14(const char*, void*) { return 1014; }
  int reserved15(const char*, int) { return 1015; }
  int reserved16(const char*, int) { return 1016; }
  int reserved17(const char*, int) { return 1017; }
  int reserved18(const char*, int) { return 1018; }
  int reserved19(const char*, unsigned char) { return 1019; }
  int reserved20(const char*, void*) { return 1020; }
  int reserved21(const char*, unsigned char, unsigned char) { return 1021; }
  int reserved22(const char*, void*, void*) { return 1022; }

 private:
  // Starts and the option belong to the single object, so they persist across calls for as long as
  // the plug-in stays loaded.
  int starts_ = 0;
  unsigned char option_ = 0;
};

SlotTableCapture object;
// The object array ends with a null entry.
RdCaptureBase* objects[] = {&object, nullptr};

}  // namespace

// Returns the same array on every call, so every caller gets the same object.
extern "C" __attribute__((visibility("default"))) RdCaptureBase** getCapPlugins() { return objects; }

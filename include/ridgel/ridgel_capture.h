/*
 * Ridgel capture plug-in interface.
 *
 * A capture plug-in is a shared object in the library's folder whose file name
 * begins with "CapPlugin" and ends with ".so". It exports, with C linkage,
 *
 *     RdCaptureBase** getCapPlugins(void);
 *
 * which returns a NULL-terminated array of capture objects, one per reader
 * family. The array and the objects belong to the plug-in and live until the
 * process ends; the library registers each object under its 4-character name
 * and never deletes one.
 *
 * Threads: the library calls an object from application threads. The object
 * calls the callbacks from its own threads (a hot-plug thread and one capture
 * thread per started sensor); the library serialises every call into the
 * application. Images passed to the image callback belong to the object and
 * are valid only during the call; the library may change their bytes in place.
 *
 * An object answers finalize with RD_CAP_FROM_CAPTURE_THREAD on its own
 * threads. When an application callback on such a thread calls
 * RdCapFinalize, the library finalises that object again from a thread of
 * its own, which waits for the callback to return.
 *
 * Anywhere else, finalize returns only once every thread of the object has
 * stopped calling the callbacks the host gave it and will not call them
 * again before the next initialize or startCapture: it ends and joins its
 * hot-plug and capture threads (or waits until they are past their last
 * callback) before it returns. A finalize that only asks its threads to
 * stop would let events reach the application after RdCapFinalize has
 * returned, which ridgel.h rules out. stopCapture likewise returns only
 * once no callback for that sensor can follow.
 */
#ifndef RIDGEL_RIDGEL_CAPTURE_H_
#define RIDGEL_RIDGEL_CAPTURE_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Events of the capture callbacks. */
typedef enum RdCapEvent {
  RD_SENSOR_PLUG = 21,   /* status: the sensor is available */
  RD_SENSOR_UNPLUG = 20, /* status: the sensor was removed */
  RD_FINGER_DOWN = 11,   /* finger: a finger was placed */
  RD_FINGER_UP = 10      /* finger: the finger was lifted */
} RdCapEvent;

/* Sensor ids are NUL-terminated; their first 4 characters name the capture
 * object that owns the sensor ("File" for the built-in file device). The id
 * and the image passed to a callback are valid only during the call. At most
 * one application callback runs at a time. */
typedef void (*RdCapStatusCallback)(const char* idSensor, int event);
typedef void (*RdCapFingerCallback)(const char* idSensor, int event);
typedef void (*RdCapImageCallback)(const char* idSensor, int width, int height,
                                   const unsigned char* rawImage, int res);
/* What a capture object hands the library: separate x and y resolutions. */
typedef void (*RdSensorImageCallback)(const char* idSensor, int width, int height,
                                      const unsigned char* rawImage, int resX, int resY);

/* Results of the capture object operations; negative values are failures. */
typedef enum RdCaptureResult {
  RD_CAP_OK = 0,
  RD_CAP_FAILED = -1,             /* failure without a code of its own */
  RD_CAP_OUT_OF_MEMORY = -2,
  RD_CAP_UNKNOWN_SENSOR = -4,
  RD_CAP_SHORT_TRANSFER = -5,
  RD_CAP_NOT_SUPPORTED = -6,      /* reserved operations; a file that is not BMP */
  RD_CAP_ALREADY_INITIALIZED = -7,
  RD_CAP_THREAD_FAILED = -8,
  RD_CAP_NOT_INITIALIZED = -9,
  RD_CAP_FROM_CAPTURE_THREAD = -10,
  RD_CAP_ALREADY_CAPTURING = -11,
  RD_CAP_NOT_CAPTURING = -12,     /* the "File" device: no image callback recorded */
  RD_CAP_CLAIM_FAILED = -13,      /* the USB interface cannot be claimed */
  RD_CAP_NO_FILE_NAME = -14
} RdCaptureResult;

#ifdef __cplusplus
}

/* One capture object: a reader family of a plug-in, or the "File" device.
 * The order of the virtual operations is part of the plug-in interface and
 * must not change. The library calls only startCapture, stopCapture,
 * initialize, finalize and getName; reserved operations return
 * RD_CAP_NOT_SUPPORTED. */
class RdCaptureBase {
 public:
  virtual ~RdCaptureBase() {}
  virtual int startCapture(const char* idSensor, RdCapFingerCallback finger,
                           RdSensorImageCallback image, int reserved) = 0;
  /* Returns once no callback for idSensor can follow. */
  virtual int stopCapture(const char* idSensor) = 0;
  virtual int initialize(RdCapStatusCallback status) = 0;
  /* Returns once the object's threads have stopped calling back (see
   * above); RD_CAP_FROM_CAPTURE_THREAD on one of those threads. */
  virtual int finalize() = 0;
  /* Exactly 4 characters, stable for the object's life. */
  virtual const char* getName() = 0;
  virtual int getSensorInfo(const char* idSensor, const char** info) = 0;
  virtual int reserved8(const char* idSensor) = 0;
  virtual int reserved9(const char* idSensor, unsigned char value) = 0;
  virtual int reserved10(const char* idSensor, void* pointer) = 0;
  virtual int setSensorOption(const char* idSensor, unsigned char value) = 0;
  virtual int getSensorOption(const char* idSensor, unsigned char* value) = 0;
  virtual int reserved13(const char* idSensor, unsigned char value) = 0;
  virtual int reserved14(const char* idSensor, void* pointer) = 0;
  virtual int reserved15(const char* idSensor, int value) = 0;
  virtual int reserved16(const char* idSensor, int value) = 0;
  virtual int reserved17(const char* idSensor, int value) = 0;
  virtual int reserved18(const char* idSensor, int value) = 0;
  virtual int reserved19(const char* idSensor, unsigned char value) = 0;
  virtual int reserved20(const char* idSensor, void* pointer) = 0;
  virtual int reserved21(const char* idSensor, unsigned char first, unsigned char second) = 0;
  virtual int reserved22(const char* idSensor, void* first, void* second) = 0;
};

/* The plug-in's entry point. */
extern "C" typedef RdCaptureBase** (*RdGetCapPluginsFunction)(void);
#else
typedef struct RdCaptureBase RdCaptureBase;
#endif

#endif /* RIDGEL_RIDGEL_CAPTURE_H_ */

/*
 * Ridgel fingerprint library: the C API.
 *
 * Conventions
 * - Every function returns an int (RdReturnCode). Values of zero or more are
 *   results (success, match decision, quality or enrollment class); negative
 *   values are errors.
 * - Buffers belong to the caller. The library keeps no pointer beyond the
 *   call, except the callbacks given to RdCapInitialize / RdCapStartCapture
 *   and the plug-in object given to RdCapAddPlugin.
 * - A raw image is 8-bit grey, width x height bytes, row-major, top row
 *   first, with its resolution in dots per inch.
 * - Input templates carry no length: their format is recognised from the
 *   bytes. Output templates go into a caller buffer whose capacity is passed
 *   in an int* and replaced, on success, by the number of bytes written; a
 *   call that fails leaves it as it was. A template that does not fit
 *   returns RD_ERROR_BUFFER_TOO_SMALL, and then a bigger buffer succeeds.
 *   Format 2 instead fits itself to the capacity: after its 8-byte header
 *   it keeps as many minutiae as fit, 3 bytes each, dropping the others
 *   evenly spread over the template's minutiae in their stored order (the
 *   first is always kept, the last too when two fit), and returns
 *   RD_ERROR_BUFFER_TOO_SMALL only for a capacity below 11 bytes (the
 *   header and one minutia). A template that the requested format cannot
 *   hold at any size (formats 1 and 3 need segments, which a one-minutia
 *   template lacks) gets another code: RD_ERROR_UNSUPPORTED_FORMAT when it
 *   is converted, RD_ERROR_LOW_QUALITY when it is extracted from an image.
 * - Context ids are 0..31; RdInitialize creates context 0. Calls on one
 *   context are serialised, calls on different contexts run in parallel.
 *   RdInitialize and RdFinalize must not run while any other call is
 *   running. RdSetBiometricDisplayColors may run at any time: a display
 *   draws with one whole set of colours, the old or the new.
 */
#ifndef RIDGEL_RIDGEL_H_
#define RIDGEL_RIDGEL_H_

#include "ridgel_capture.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define RD_EXPORT __attribute__((visibility("default")))
#else
#define RD_EXPORT
#endif

/* ---- Return codes ------------------------------------------------------ */

typedef enum RdReturnCode {
  RD_OK = 0,                          /* success; also "no match" */
  RD_MATCH = 1,                       /* score reached the threshold */
  RD_DEFAULT_USED = 3,                /* parameter out of range: set reset to defaults */
  RD_ENROLL_MAX_SAMPLES = 4,          /* enrollment already holds 20 samples */
  RD_ERROR_ALREADY_INITIALIZED = -1,  /* RdInitialize while initialised */
  RD_ERROR_NOT_INITIALIZED = -2,      /* library or capture manager not initialised */
  RD_ERROR_INVALID_ARGUMENT = -5,     /* a required pointer is null; unreadable query */
  RD_ERROR_ALLOCATION = -7,           /* out of memory or no free context slot */
  RD_ERROR_INVALID_TEMPLATE = -8,     /* template bytes that no format reads */
  RD_ERROR_WRONG_STATE = -107,        /* call out of order */
  RD_ERROR_EXTRACTION = -108,         /* extraction failed, not for low quality */
  RD_ERROR_CONTEXT_NOT_CREATED = -111,/* RdDestroyContext on an empty slot */
  RD_ERROR_INVALID_CONTEXT = -112,    /* context id outside 0..31, or empty slot */
  RD_ERROR_UNEXPECTED = -113,         /* any failure without a code of its own */
  RD_ERROR_BUFFER_TOO_SMALL = -114,   /* output buffer too small: a bigger one succeeds
                                         (format 2: only below 11 bytes, see above) */
  RD_ERROR_LOW_QUALITY = -115,        /* image or sample rejected for quality, or its
                                         template unfit for the requested format */
  RD_ERROR_SENSOR_CLAIM = -201,       /* the reader cannot be claimed */
  RD_ERROR_UNKNOWN_SENSOR = -204,     /* no plug-in object owns the sensor id */
  RD_ERROR_FILE = -207,               /* file cannot be written, or no file name */
  RD_ERROR_UNSUPPORTED_FORMAT = -208  /* format code or file type not supported; a
                                         template that format cannot hold */
} RdReturnCode;

/* Quality class returned by RdExtract / RdExtractEx. */
enum {
  RD_QUALITY_LOW = 0,    /* template quality below 20 */
  RD_QUALITY_MEDIUM = 1, /* 20..59 */
  RD_QUALITY_HIGH = 2    /* 60 and above */
};

/* Enrollment class returned by RdEnroll. */
enum {
  RD_ENROLL_NOT_READY = 0,
  RD_ENROLL_LOW = 1,
  RD_ENROLL_GOOD = 2,
  RD_ENROLL_VERY_GOOD = 3
};

/* ---- Template formats -------------------------------------------------- */

typedef enum RdTemplateFormat {
  RD_TEMPLATE_DEFAULT = 0,  /* stored as format 1 */
  RD_TEMPLATE_FORMAT1 = 1,  /* the library's own formats */
  RD_TEMPLATE_FORMAT2 = 2,  /* minutiae only; fits itself to the capacity */
  RD_TEMPLATE_FORMAT3 = 3,
  RD_TEMPLATE_CLASSIC = 100,/* classic format */
  RD_TEMPLATE_ISO = 200,    /* ISO/IEC 19794-2 finger minutiae record */
  RD_TEMPLATE_ANSI = 201    /* ANSI INCITS 378 finger minutiae record */
} RdTemplateFormat;

/* ---- Capture ----------------------------------------------------------- */

/* The capture events, callback types and the RdCaptureBase interface of
 * capture plug-ins are in ridgel_capture.h. */

/* ---- Library and contexts ---------------------------------------------- */

/* Initialises the library and creates the default context 0. */
RD_EXPORT int RdInitialize(void);
/* Deletes every context and returns the library to uninitialised. */
RD_EXPORT int RdFinalize(void);
/* Creates a context in the first free slot and writes its id (-7: none free). */
RD_EXPORT int RdCreateContext(int* contextId);
/* Deletes a context (-111: slot empty, -112: id outside 0..31). */
RD_EXPORT int RdDestroyContext(int contextId);

/* ---- Extraction and templates ------------------------------------------ */

/* Extracts a format-1 template from a grey image; returns the quality class.
 * RD_ERROR_LOW_QUALITY also when the template cannot be stored in the format
 * (no segments for formats 1 and 3).
 * Only a window of at most 500 x 500 pixels at 500 dpi is used: a side that
 * is longer than 500 pixels once brought to 500 dpi keeps its central 500
 * pixels (at res dpi: its central res source pixels, resampled to 500), an
 * odd excess losing its extra pixel at the right or bottom. Minutiae outside
 * the window are lost and the quality class is that of the window alone.
 * Template coordinates are 500 dpi pixels counted from the window's top-left
 * corner (at 500 dpi, image x = template x + (width - 500) / 2 when the width
 * exceeds 500), while ISO and ANSI records still declare the caller's width
 * and height. A caller with a larger image crops it around the finger to at
 * most one inch square (500 x 500 pixels at 500 dpi) before extracting. */
RD_EXPORT int RdExtract(const unsigned char* raw, int width, int height, int res,
                        unsigned char* tpt, int* tptSize, int context);
/* As RdExtract, writing the template in the given RdTemplateFormat; the same
 * central window applies. */
RD_EXPORT int RdExtractEx(const unsigned char* raw, int width, int height, int res,
                          unsigned char* tpt, int* tptSize, int context, int format);
/* Reads a template of any supported format and writes it in another.
 * RD_ERROR_UNSUPPORTED_FORMAT for unreadable input, an unknown format code,
 * or a template the format cannot hold at any size (formats 1 and 3 need
 * segments: a one-minutia record has none); RD_ERROR_BUFFER_TOO_SMALL only
 * when a bigger buffer succeeds.
 * The template is read with the library's widest limits, not the context's:
 * coordinate limits of 640 x 640 (ISO and ANSI records admit any coordinate
 * they hold) and as many minutiae and segments as its format counts. It is
 * not checked against the limits RdVerify, RdIdentifyPrepare and RdIdentify
 * read with (coordinate limits of 500 x 500, at most 1000 segments; beyond
 * 100 minutiae only the best 100 are compared), so a template that converts
 * with RD_OK may still be refused there as unreadable. */
RD_EXPORT int RdConvertTemplate(const unsigned char* tpt, unsigned char* newTpt,
                                int* newTptSize, int context, int format);

/* ---- Matching ---------------------------------------------------------- */

/* Compares two templates; writes the score, returns 1 (match) or 0.
 * It discards a query that RdIdentifyPrepare prepared on the same context,
 * also when it fails on a template that does not read: RdIdentify on that
 * context then returns RD_ERROR_WRONG_STATE until the next RdIdentifyPrepare
 * succeeds. */
RD_EXPORT int RdVerify(const unsigned char* queryTpt, const unsigned char* referenceTpt,
                       int* score, int context);
/* Reads and indexes the query once for the identifications that follow.
 * A call that fails leaves the query prepared before it, if any, in place:
 * RdIdentify would go on comparing candidates with that earlier template,
 * so after an error do not identify until a prepare succeeds. Only a
 * failure while indexing leaves no query prepared (RdIdentify then returns
 * RD_ERROR_WRONG_STATE); it answers RD_ERROR_ALLOCATION, as a failure while
 * reading the query can, which leaves the earlier query in place. */
RD_EXPORT int RdIdentifyPrepare(const unsigned char* queryTpt, int context);
/* Compares one candidate with the prepared query; 1 (match) or 0.
 * RD_ERROR_WRONG_STATE when no query is prepared: none yet, or RdVerify
 * on the context discarded it. */
RD_EXPORT int RdIdentify(const unsigned char* referenceTpt, int* score, int context);
/* Sets the identification threshold (10..200) and rotation tolerance (0..180 degrees). */
RD_EXPORT int RdSetIdentifyParameters(int threshold, int rotationMax, int context);
/* Sets the verification threshold (10..200) and rotation tolerance (0..180 degrees). */
RD_EXPORT int RdSetVerifyParameters(int threshold, int rotationMax, int context);
/* Reads the identification threshold and rotation tolerance. */
RD_EXPORT int RdGetIdentifyParameters(int* threshold, int* rotationMax, int context);
/* Reads the verification threshold and rotation tolerance. */
RD_EXPORT int RdGetVerifyParameters(int* threshold, int* rotationMax, int context);

/* ---- Enrollment -------------------------------------------------------- */

/* Drops every enrollment sample of the context. */
RD_EXPORT int RdStartEnroll(int context);
/* Adds one sample; from the third on writes the consolidated template, its
 * length and quality, and returns the enrollment class (4: already 20
 * samples). The first two samples, and a third or later one whose samples
 * do not merge, return 0 and write nothing. A call that returns an error
 * keeps no sample: after RD_ERROR_BUFFER_TOO_SMALL, a call with the same
 * image and a bigger buffer gives the template that one call with a big
 * enough buffer gives. The checks come in this order: a set that already
 * holds 20 samples returns 4 (RD_ENROLL_MAX_SAMPLES) and does nothing, whatever
 * the format; then an unsupported format is refused for every sample, the
 * first two included, with RD_ERROR_UNSUPPORTED_FORMAT before the image is
 * looked at. */
RD_EXPORT int RdEnroll(const unsigned char* raw, int width, int height, int res,
                       unsigned char* tpt, int* tptSize, int* quality, int format,
                       int context);

/* ---- Display ----------------------------------------------------------- */

/* Draws the template's segments and minutiae (and the context's last
 * match; context -1 for none) over the grey image into rgb (width x height
 * x 3 bytes: red, green, blue; top row first). Template coordinates are at
 * 500 dpi and are scaled to res; an image larger than 500 x 500 template
 * pixels is taken as centred on the template. Returns 0;
 * RD_ERROR_INVALID_ARGUMENT for a null pointer or a width, height or res
 * that is not positive; RD_ERROR_INVALID_TEMPLATE when tpt does not read;
 * RD_ERROR_WRONG_STATE when the context has neither verified nor
 * identified yet (the template is drawn all the same). */
RD_EXPORT int RdBiometricDisplayRaw(const unsigned char* tpt, const unsigned char* raw,
                                    int width, int height, int res, unsigned char* rgb,
                                    int context);
/* Sets the six 0xRRGGBB display colours; 0x1fffffff suppresses drawing. */
RD_EXPORT int RdSetBiometricDisplayColors(int minutiae, int matchedMinutiae, int segments,
                                          int matchedSegments, int directions,
                                          int matchedDirections);

/* ---- Version and base64 ------------------------------------------------ */

/* Writes the library version (6.0). */
RD_EXPORT int RdGetRidgelVersion(unsigned char* major, unsigned char* minor);
/* Encodes bytes as base64 text (no NUL); *outLength: capacity in, length out. */
RD_EXPORT int RdEncodeBase64(const char* data, int length, char* out, unsigned int* outLength);
/* Decodes base64 text; *outLength: capacity in, length out. */
RD_EXPORT int RdDecodeBase64(const char* data, int length, char* out, unsigned int* outLength);
/* Returns 1 when the text looks like base64, 0 otherwise. */
RD_EXPORT int RdIsBase64Encoding(const char* data, int length);

/* ---- Image capture ----------------------------------------------------- */

/* Threads. The capture functions may be called from several threads at
 * once:
 * - The first capture calls of a process may come from several threads at
 *   once (RdCapAddPlugin beside RdCapAddPlugin or RdCapInitialize): the
 *   library makes one capture manager and loads the plug-ins once, before
 *   any of these calls goes on.
 * - Every RdCapAddPlugin that returns 0 leaves its object registered
 *   (until an object of the same name replaces it), whatever runs beside
 *   it: its sensors start, and it is initialised once, by an
 *   RdCapInitialize that it overlaps or at once when capture is already
 *   initialised. An add that overlaps RdCapFinalize may find its object
 *   initialised after that finalize has returned: make adds and the
 *   finalize that ends capture one after the other.
 * - RdCapInitialize and RdCapFinalize take turns (see RdCapInitialize);
 *   RdCapStartCapture, RdCapStopCapture, RdCapAddPlugin and
 *   RdCapLoadImageFromFile may run beside them and beside each other.
 * - Calls for one sensor made at once (a start and a stop, or a load and a
 *   stop of "File") reach it in either order: a load that overlaps
 *   RdCapStopCapture("File") may deliver its image after the stop returns.
 *   Capture objects are called on the threads that make these calls,
 *   several at once; an object given to RdCapAddPlugin must allow that.
 * - A load made while RdCapFinalize on another thread still stops the
 *   capture objects, or from inside a callback while such a stop is owed,
 *   has its image dropped and returns RD_ERROR_WRONG_STATE (see
 *   RdCapLoadImageFromFile).
 * - At most one callback runs at a time, and a callback may call the
 *   capture functions. */

/* Loads the capture plug-ins, adds the "File" device and starts reporting sensors.
 * Returns RD_ERROR_UNEXPECTED when capture is already initialised (after an
 * RdCapInitialize that returned 0 and no RdCapFinalize since). It still
 * replaces the "File" device by a new one, whose RD_SENSOR_PLUG event goes
 * to the status callback stored before, unless it answers as a call that
 * cannot wait (see below).
 * RdCapInitialize and RdCapFinalize may be called from several threads at
 * once: they take turns, and every answer is one that the same calls made
 * one after the other give. A call that cannot wait for its turn (from
 * inside a callback while the other runs on another thread, or nested in
 * one of them on the same thread, from a callback that it causes, or from
 * a plug-in's getCapPlugins while the library loads the plug-ins) answers
 * as if it came after the running call, which then does its work before
 * returning. A nested RdCapInitialize thus returns RD_ERROR_UNEXPECTED
 * inside a running initialise and initialises nothing twice.
 * RdCapStartCapture, RdCapStopCapture, RdCapAddPlugin and
 * RdCapLoadImageFromFile on an application thread first wait for the work
 * of every RdCapInitialize and RdCapFinalize that has answered, also where
 * the library finishes it on a thread of its own: each of these calls
 * finds that work done. From inside a callback they wait for nothing;
 * there, while a finalize is still stopping the capture objects on another
 * thread (a callback's own RdCapFinalize is finished by a thread of the
 * library once the callback returns), RdCapStartCapture, RdCapStopCapture
 * and RdCapAddPlugin return RD_ERROR_WRONG_STATE and reach no capture
 * object. */
RD_EXPORT int RdCapInitialize(RdCapStatusCallback status);
/* Stops every capture object. Nested in RdCapInitialize (from a callback
 * that the initialise calls on the same thread, such as the "File" plug
 * event) it returns 0, and capture is finalised before the outer
 * RdCapInitialize returns; nested in RdCapFinalize it returns
 * RD_ERROR_NOT_INITIALIZED. From a callback on a capture object's own
 * thread it returns 0 as well: that object's threads end once the callback
 * has returned, and the capture calls on application threads wait for
 * them.
 * Once it has returned 0 (from a callback: once that callback has
 * returned), no callback starts until the objects have stopped, so what
 * the callbacks use may be freed: events they send while stopping, and
 * images loaded meanwhile from inside a callback or from another thread,
 * are dropped (such a load returns RD_ERROR_WRONG_STATE). After that,
 * the capture objects' threads send status events only after a later
 * RdCapInitialize, and finger and image events only from capture started
 * again (each capture object's finalize returns only once its threads have
 * stopped calling back, see ridgel_capture.h). The "File" device works without RdCapInitialize and the recorded
 * callbacks stay: an RdCapLoadImageFromFile after the finalize still
 * delivers its image to the image callback recorded for "File", on the
 * calling thread, and returns 0. From a callback, when no thread can be
 * started to finish the stop, it returns RD_ERROR_UNEXPECTED and changes
 * nothing: capture stays initialised, and a later RdCapFinalize from an
 * application thread stops it and returns 0. */
RD_EXPORT int RdCapFinalize(void);
/* Starts delivering finger events and images of one sensor. The callbacks
 * of 32 sensors are kept: a 33rd sensor starts, but its events and images
 * are dropped. */
RD_EXPORT int RdCapStartCapture(const char* idSensor, RdCapFingerCallback finger,
                                RdCapImageCallback image);
/* Stops a sensor; no callback for it after the call returns. Called from
 * inside a callback while that sensor's next event already waits for the
 * callback to end, it returns RD_ERROR_WRONG_STATE instead of waiting. */
RD_EXPORT int RdCapStopCapture(const char* idSensor);
/* Registers a capture object supplied by the application. */
RD_EXPORT int RdCapAddPlugin(RdCaptureBase* plugin);
/* Loads a BMP image and delivers it through the "File" device (res -1: from the file)
 * to the image callback recorded for "File", on the calling thread, before
 * returning. Images of up to 1280 x 1280 pixels. Capture need not be
 * initialised: after RdCapFinalize the device made by the last
 * RdCapInitialize still delivers, on the calling thread.
 * While a finalize still stops the capture objects the image is dropped
 * and the call returns RD_ERROR_WRONG_STATE: a load made while
 * RdCapFinalize runs on another thread, or while a callback on another
 * thread stops "File", or from inside a callback after an RdCapFinalize
 * that a thread of the library still finishes (see RdCapFinalize). So is
 * a load through a "File" started as a 33rd sensor, which has no place for
 * its callbacks (see RdCapStartCapture). A load may be made from any thread beside the other capture calls (see Threads
 * above); it returns 0 only once the image has been handed to the image
 * callback recorded for "File". */
RD_EXPORT int RdCapLoadImageFromFile(const char* fileName, int res);
/* Image file formats of RdCapSaveRawImageToFile. */
enum { RD_IMAGEFORMAT_BMP = 501 /* uncompressed 8-bit grey BMP */ };

/* Writes a grey image to a file in the given image format (RD_IMAGEFORMAT_BMP).
 * Returns RD_ERROR_UNSUPPORTED_FORMAT for another format, RD_ERROR_FILE when
 * the file cannot be written, RD_ERROR_INVALID_ARGUMENT for no pixels or a
 * width or height not above 0. */
RD_EXPORT int RdCapSaveRawImageToFile(const unsigned char* raw, int width, int height,
                                      const char* fileName, int imageFormat);

#ifdef __cplusplus
}
#endif

#endif /* RIDGEL_RIDGEL_H_ */

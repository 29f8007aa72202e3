package com.morvane.ridgeljava;

/**
 * The named codes of the C API (include/ridgel/ridgel.h and the capture
 * events of ridgel_capture.h), with the C names and values, for the
 * arguments and results of {@link RidgelJavaNative}:
 * {@code if (event == RidgelCodes.RD_SENSOR_PLUG)}, or after
 * {@code import static com.morvane.ridgeljava.RidgelCodes.*;} simply
 * {@code RD_TEMPLATE_ISO}.
 */
public final class RidgelCodes {
    private RidgelCodes() {}

    // Return codes: zero or more is a result, negative an error.
    /** Success; also "no match". */
    public static final int RD_OK = 0;
    /** The score reached the threshold. */
    public static final int RD_MATCH = 1;
    /** A parameter out of range: the set was reset to its defaults. */
    public static final int RD_DEFAULT_USED = 3;
    /** The enrollment already holds 20 samples. */
    public static final int RD_ENROLL_MAX_SAMPLES = 4;
    /** RdInitialize while initialised. */
    public static final int RD_ERROR_ALREADY_INITIALIZED = -1;
    /** The library or the capture manager is not initialised. */
    public static final int RD_ERROR_NOT_INITIALIZED = -2;
    /** A required array is null or too short; an unreadable query. */
    public static final int RD_ERROR_INVALID_ARGUMENT = -5;
    /** Out of memory, or no free context slot. */
    public static final int RD_ERROR_ALLOCATION = -7;
    /** Template bytes that no format reads. */
    public static final int RD_ERROR_INVALID_TEMPLATE = -8;
    /** A call out of order. */
    public static final int RD_ERROR_WRONG_STATE = -107;
    /** Extraction failed, not for low quality. */
    public static final int RD_ERROR_EXTRACTION = -108;
    /** RdDestroyContext on an empty slot. */
    public static final int RD_ERROR_CONTEXT_NOT_CREATED = -111;
    /** A context id outside 0..31, or an empty slot. */
    public static final int RD_ERROR_INVALID_CONTEXT = -112;
    /** Any failure without a code of its own. */
    public static final int RD_ERROR_UNEXPECTED = -113;
    /**
     * The output array, or the capacity given in the size element when that
     * is smaller, is too small: a bigger one succeeds. The size element then
     * keeps the capacity given. Format 2 instead fits itself to the capacity
     * (see {@link #RD_TEMPLATE_FORMAT2}) and answers this only below 11 bytes.
     */
    public static final int RD_ERROR_BUFFER_TOO_SMALL = -114;
    /**
     * An image or enrollment sample rejected for quality, or a template
     * extracted from an image that the requested format cannot hold at any
     * size (formats 1 and 3 need segments, which a one-minutia template lacks).
     */
    public static final int RD_ERROR_LOW_QUALITY = -115;
    /** The reader cannot be claimed. */
    public static final int RD_ERROR_SENSOR_CLAIM = -201;
    /** No capture object owns the sensor id. */
    public static final int RD_ERROR_UNKNOWN_SENSOR = -204;
    /** A file cannot be written, or no file name. */
    public static final int RD_ERROR_FILE = -207;
    /**
     * A format code or file type that is not supported; unreadable input of
     * RdTemplateConvert; or a template converted into a format that cannot
     * hold it at any size (formats 1 and 3 need segments, which a
     * one-minutia template lacks).
     */
    public static final int RD_ERROR_UNSUPPORTED_FORMAT = -208;

    // Quality classes returned by RdExtract.
    /** Template quality below 20. */
    public static final int RD_QUALITY_LOW = 0;
    /** Template quality 20..59. */
    public static final int RD_QUALITY_MEDIUM = 1;
    /** Template quality 60 and above. */
    public static final int RD_QUALITY_HIGH = 2;

    // Enrollment classes returned by RdEnroll.
    public static final int RD_ENROLL_NOT_READY = 0;
    public static final int RD_ENROLL_LOW = 1;
    public static final int RD_ENROLL_GOOD = 2;
    public static final int RD_ENROLL_VERY_GOOD = 3;

    // Template formats.
    /** The default: stored as format 1. */
    public static final int RD_TEMPLATE_DEFAULT = 0;
    /** The library's own formats 1, 2 and 3. */
    public static final int RD_TEMPLATE_FORMAT1 = 1;
    /**
     * Format 2 stores minutiae only and fits itself to the capacity: after
     * its 8-byte header it keeps as many minutiae as fit, 3 bytes each,
     * dropping the others evenly spread over the template's minutiae in
     * their stored order (the first is always kept, the last too when two
     * fit). Below 11 bytes (the header and one minutia) it answers
     * {@link #RD_ERROR_BUFFER_TOO_SMALL}.
     */
    public static final int RD_TEMPLATE_FORMAT2 = 2;
    public static final int RD_TEMPLATE_FORMAT3 = 3;
    /** The classic format. */
    public static final int RD_TEMPLATE_CLASSIC = 100;
    /** ISO/IEC 19794-2 finger minutiae record. */
    public static final int RD_TEMPLATE_ISO = 200;
    /** ANSI INCITS 378 finger minutiae record. */
    public static final int RD_TEMPLATE_ANSI = 201;

    // Image file format of the C function RdCapSaveRawImageToFile.
    /** Uncompressed 8-bit grey BMP. */
    public static final int RD_IMAGEFORMAT_BMP = 501;

    // Capture events of the listener's onStatus and onFinger.
    /** Status: the sensor is available. */
    public static final int RD_SENSOR_PLUG = 21;
    /** Status: the sensor was removed. */
    public static final int RD_SENSOR_UNPLUG = 20;
    /** Finger: a finger was placed. */
    public static final int RD_FINGER_DOWN = 11;
    /** Finger: the finger was lifted. */
    public static final int RD_FINGER_UP = 10;
}

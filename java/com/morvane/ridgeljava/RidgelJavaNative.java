package com.morvane.ridgeljava;

/**
 * The Ridgel fingerprint library for Java: static natives over the C API of
 * libridgeljava.so. Every method returns the C function's code unchanged (zero
 * or more is a result, negative an error). Outputs come back in element 0 of
 * int[] arrays; templates and images are byte[] arrays that the caller owns.
 *
 * <p>Capture events arrive through the static methods {@link #callbackStatus},
 * {@link #callbackFinger} and {@link #callbackImage}, on threads of the
 * capture plug-ins; at most one of them runs at a time. They forward to the
 * {@link CaptureListener} set with {@link #setCaptureListener}.
 */
public final class RidgelJavaNative {
    static {
        System.loadLibrary("ridgeljava");
    }

    private RidgelJavaNative() {}

    /**
     * Receives capture events; set with {@link #setCaptureListener}. An exception thrown
     * by these methods is cleared silently by the library, so catch your own.
     */
    public interface CaptureListener {
        /** A reader was plugged in (21) or removed (20). */
        void onStatus(String sensor, int event);

        /** A finger was placed (11) or lifted (10). */
        void onFinger(String sensor, int event);

        /** A captured 8-bit grey image of width x height bytes, row-major, top row first. */
        void onImage(String sensor, int width, int height, byte[] image, int res);
    }

    private static volatile CaptureListener listener;

    /** Sets the listener of the capture callbacks (null drops the events). */
    public static void setCaptureListener(CaptureListener captureListener) {
        listener = captureListener;
    }

    static void callbackStatus(String sensor, int event) {
        CaptureListener l = listener;
        if (l != null) l.onStatus(sensor, event);
    }

    static void callbackFinger(String sensor, int event) {
        CaptureListener l = listener;
        if (l != null) l.onFinger(sensor, event);
    }

    static void callbackImage(String sensor, int width, int height, byte[] image, int res) {
        CaptureListener l = listener;
        if (l != null) l.onImage(sensor, width, height, image, res);
    }

    public static native int RdInitialize();

    public static native int RdFinalize();

    /** Writes the new context id into contextId[0]. */
    public static native int RdCreateContext(int[] contextId);

    public static native int RdDestroyContext(int contextId);

    /**
     * Extracts a template in the given format from a grey image of width x height bytes.
     * templateSize[0] is the capacity on entry (at most template.length counts) and
     * the template's length on success; a call that fails leaves it as it was.
     * Returns the quality class 0..2.
     */
    public static native int RdExtract(byte[] raw, int width, int height, int res,
                                       byte[] template, int[] templateSize, int context, int format);

    public static native int RdTemplateConvert(byte[] template, byte[] newTemplate, int[] newTemplateSize,
                                               int context, int format);

    /** Returns 1 on a match, 0 otherwise; the score goes into score[0]. */
    public static native int RdVerify(byte[] queryTemplate, byte[] referenceTemplate, int[] score, int context);

    public static native int RdIdentifyPrepare(byte[] queryTemplate, int context);

    public static native int RdIdentify(byte[] referenceTemplate, int[] score, int context);

    public static native int RdSetIdentifyParameters(int threshold, int rotationMax, int context);

    public static native int RdSetVerifyParameters(int threshold, int rotationMax, int context);

    public static native int RdGetIdentifyParameters(int[] threshold, int[] rotationMax, int context);

    public static native int RdGetVerifyParameters(int[] threshold, int[] rotationMax, int context);

    public static native int RdStartEnroll(int context);

    /**
     * Adds one enrollment sample; from the third on writes the consolidated template,
     * its length into templateSize[0] and its quality into quality[0], and returns the
     * enrollment class. Before that, and when the samples do not merge, returns 0 and
     * writes nothing. A call that returns an error keeps no sample, so it can be
     * repeated with a bigger array.
     */
    public static native int RdEnroll(byte[] raw, int width, int height, int res, byte[] template,
                                      int[] templateSize, int[] quality, int format, int context);

    /** Draws the template (and the context's last match; context -1 for none) into rgb of width x height x 3 bytes. */
    public static native int RdBiometricDisplay(byte[] template, byte[] raw, int width, int height, int res,
                                                byte[] rgb, int context);

    public static native int RdSetBiometricDisplayColors(int minutiae, int matchedMinutiae, int segments,
                                                         int matchedSegments, int directions,
                                                         int matchedDirections);

    public static native int RdGetRidgelVersion(int[] major, int[] minor);

    /** Starts capture: loads the plug-ins; readers then report through callbackStatus. */
    public static native int RdCapInitialize();

    public static native int RdCapFinalize();

    public static native int RdCapStartCapture(String sensor);

    public static native int RdCapStopCapture(String sensor);
}

package com.morvane.ridgeljava;

import static com.morvane.ridgeljava.RidgelCodes.*;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * Checks the Java binding against the C API. Run with -Xcheck:jni and
 * -Djava.library.path set to a folder holding libridgeljava.so and the test
 * capture plug-in; the one argument is the folder of java_reference_outputs.
 * Prints "N passed, N failed" and exits non-zero on any failure.
 */
public final class RidgelJavaNativeTest {
    private static int passed;
    private static int failed;

    private static void check(boolean ok, String what) {
        if (ok) {
            passed++;
        } else {
            failed++;
            System.out.println("FAILED: " + what);
        }
    }

    private static void checkEquals(long expected, long actual, String what) {
        check(expected == actual, what + ": expected " + expected + ", got " + actual);
    }

    /** One capture event as Java received it. */
    private static final class Event {
        final String kind;
        final String sensor;
        final int value;
        final Thread thread;
        final byte[] image;
        final int width;
        final int height;
        final int res;

        Event(String kind, String sensor, int value, byte[] image, int width, int height, int res) {
            this.kind = kind;
            this.sensor = sensor;
            this.value = value;
            this.thread = Thread.currentThread();
            this.image = image;
            this.width = width;
            this.height = height;
            this.res = res;
        }
    }

    /** Records every event; the first finger-down throws. */
    private static final class Recorder implements RidgelJavaNative.CaptureListener {
        private final List<Event> events = new ArrayList<>();
        private boolean thrown;

        @Override
        public synchronized void onStatus(String sensor, int event) {
            events.add(new Event("status", sensor, event, null, 0, 0, 0));
            notifyAll();
        }

        @Override
        public synchronized void onFinger(String sensor, int event) {
            events.add(new Event("finger", sensor, event, null, 0, 0, 0));
            notifyAll();
            if (event == RD_FINGER_DOWN && !thrown) {
                thrown = true;
                throw new IllegalStateException("a callback that throws");
            }
        }

        @Override
        public synchronized void onImage(String sensor, int width, int height, byte[] image, int res) {
            events.add(new Event("image", sensor, 0, image, width, height, res));
            notifyAll();
        }

        /** Waits until count events are recorded (at most 30 s); returns a copy. */
        synchronized List<Event> await(int count) throws InterruptedException {
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(30);
            while (events.size() < count) {
                long left = deadline - System.nanoTime();
                if (left <= 0) break;
                TimeUnit.NANOSECONDS.timedWait(this, left);
            }
            return new ArrayList<>(events);
        }

        synchronized void clear() {
            events.clear();
        }
    }

    public static void main(String[] args) throws Exception {
        Path reference = Paths.get(args[0]);
        versionAndContexts();
        templatesMatchTheCApi(reference);
        badArguments(reference);
        sizesAsInC(reference);
        capture();
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    private static void versionAndContexts() {
        int[] major = {-1};
        int[] minor = {-1};
        RidgelJavaNative.RdGetRidgelVersion(major, minor);
        check(major[0] == 6 && minor[0] == 0, "version 6.0, got " + major[0] + "." + minor[0]);
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdGetRidgelVersion(null, minor), "version with a null array");

        checkEquals(RD_ERROR_NOT_INITIALIZED, RidgelJavaNative.RdCreateContext(new int[1]), "context before RdInitialize");
        checkEquals(RD_OK, RidgelJavaNative.RdInitialize(), "RdInitialize");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdCreateContext(null), "context into null");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdCreateContext(new int[0]), "context into an empty array");
        int[] id = {-1};
        checkEquals(RD_OK, RidgelJavaNative.RdCreateContext(id), "RdCreateContext");
        check(id[0] >= 1 && id[0] <= 31, "new context id in element 0, got " + id[0]);
        checkEquals(RD_OK, RidgelJavaNative.RdDestroyContext(id[0]), "RdDestroyContext");
        checkEquals(RD_ERROR_INVALID_CONTEXT, RidgelJavaNative.RdDestroyContext(32), "context 32");

        checkEquals(RD_OK, RidgelJavaNative.RdSetVerifyParameters(60, 45, 0), "RdSetVerifyParameters");
        int[] threshold = {0};
        int[] rotation = {0};
        checkEquals(RD_OK, RidgelJavaNative.RdGetVerifyParameters(threshold, rotation, 0), "RdGetVerifyParameters");
        check(threshold[0] == 60 && rotation[0] == 45,
              "verify parameters 60/45, got " + threshold[0] + "/" + rotation[0]);
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdGetIdentifyParameters(threshold, null, 0), "identify parameters into null");
        checkEquals(RD_OK, RidgelJavaNative.RdFinalize(), "RdFinalize");
    }

    private static int[] dimensions(List<String> summary, String print) {
        for (String line : summary) {
            String[] f = line.split(" ");
            if (f[0].equals(print)) {
                return new int[] {Integer.parseInt(f[1]), Integer.parseInt(f[2]), Integer.parseInt(f[3])};
            }
        }
        throw new IllegalArgumentException(print);
    }

    /** One print of the reference folder: its size, grey pixels and ISO template. */
    private static final class Print {
        final int width;
        final int height;
        final byte[] raw;
        final byte[] iso;

        Print(Path dir, String name) throws IOException {
            int[] dims = dimensions(Files.readAllLines(dir.resolve("reference.txt")), name);
            width = dims[0];
            height = dims[1];
            raw = Files.readAllBytes(dir.resolve(name + ".gray"));
            iso = Files.readAllBytes(dir.resolve(name + ".iso"));
        }
    }

    private static int[] result(List<String> summary, String what) {
        for (String line : summary) {
            String[] f = line.split(" ");
            if (f[0].equals(what)) return new int[] {Integer.parseInt(f[1]), Integer.parseInt(f[2])};
        }
        throw new IllegalArgumentException(what);
    }

    /** Extraction, conversion, verification and identification give the C API's bytes and scores. */
    private static void templatesMatchTheCApi(Path dir) throws Exception {
        List<String> summary = Files.readAllLines(dir.resolve("reference.txt"));
        checkEquals(RD_OK, RidgelJavaNative.RdInitialize(), "RdInitialize");
        // A context id distinct from every format code, so that swapped
        // context and format arguments fail.
        int[] id = {0};
        RidgelJavaNative.RdCreateContext(id);
        int context = id[0];

        byte[][] templates = new byte[2][];
        for (int i = 1; i <= 2; i++) {
            int[] dims = dimensions(summary, "print" + i);
            byte[] raw = Files.readAllBytes(dir.resolve("print" + i + ".gray"));
            byte[] tpt = new byte[2000];
            int[] size = {2000};
            int quality = RidgelJavaNative.RdExtract(raw, dims[0], dims[1], 500, tpt, size, context, RD_TEMPLATE_ISO);
            checkEquals(dims[2], quality, "quality class of print " + i);
            byte[] expected = Files.readAllBytes(dir.resolve("print" + i + ".iso"));
            checkEquals(expected.length, size[0], "template length of print " + i);
            check(Arrays.equals(expected, Arrays.copyOf(tpt, size[0])), "ISO template bytes of print " + i);
            templates[i - 1] = Arrays.copyOf(tpt, size[0]);
        }

        byte[] ansi = new byte[2000];
        int[] ansiSize = {2000};
        checkEquals(RD_OK, RidgelJavaNative.RdTemplateConvert(templates[0], ansi, ansiSize, context, RD_TEMPLATE_ANSI), "convert");
        check(Arrays.equals(Files.readAllBytes(dir.resolve("print1.ansi")), Arrays.copyOf(ansi, ansiSize[0])),
              "ANSI bytes");

        int[] verify = result(summary, "verify");
        int[] score = {-1};
        checkEquals(verify[0], RidgelJavaNative.RdVerify(templates[0], templates[1], score, context), "verify");
        checkEquals(verify[1], score[0], "verify score");

        int[] identify = result(summary, "identify");
        checkEquals(RD_OK, RidgelJavaNative.RdIdentifyPrepare(templates[0], context), "identify prepare");
        score[0] = -1;
        checkEquals(identify[0], RidgelJavaNative.RdIdentify(templates[1], score, context), "identify");
        checkEquals(identify[1], score[0], "identify score");

        int[] dims = dimensions(summary, "print1");
        byte[] raw = Files.readAllBytes(dir.resolve("print1.gray"));
        byte[] rgb = new byte[dims[0] * dims[1] * 3];
        checkEquals(RD_OK, RidgelJavaNative.RdBiometricDisplay(templates[0], raw, dims[0], dims[1], 500, rgb, context),
                    "display with the last match");
        boolean drawn = false;
        for (int i = 0; i < raw.length && !drawn; i++) {
            drawn = rgb[3 * i] != raw[i] || rgb[3 * i + 1] != raw[i] || rgb[3 * i + 2] != raw[i];
        }
        check(drawn, "display draws over the image");

        checkEquals(RD_OK, RidgelJavaNative.RdStartEnroll(context), "RdStartEnroll");
        checkEquals(RD_OK, RidgelJavaNative.RdDestroyContext(context), "destroy");
        checkEquals(RD_OK, RidgelJavaNative.RdFinalize(), "RdFinalize");
    }

    /** Nulls, empty outputs, short arrays and too-large capacities never reach past a Java array. */
    private static void badArguments(Path dir) throws Exception {
        Print print1 = new Print(dir, "print1");
        int w = print1.width;
        int h = print1.height;
        byte[] raw = print1.raw;
        byte[] iso = print1.iso;

        checkEquals(RD_ERROR_NOT_INITIALIZED, RidgelJavaNative.RdExtract(null, w, h, 500, new byte[2000], new int[] {2000}, 0, RD_TEMPLATE_DEFAULT),
                    "null image before RdInitialize");
        checkEquals(RD_OK, RidgelJavaNative.RdInitialize(), "RdInitialize");
        int[] size = {2000};
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdExtract(null, w, h, 500, new byte[2000], size, 0, RD_TEMPLATE_DEFAULT), "null image");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdExtract(raw, w, h, 500, null, size, 0, RD_TEMPLATE_DEFAULT), "null template");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdExtract(raw, w, h, 500, new byte[2000], null, 0, RD_TEMPLATE_DEFAULT), "null size");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdExtract(raw, w, h, 500, new byte[2000], new int[0], 0, RD_TEMPLATE_DEFAULT), "empty size");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdExtract(Arrays.copyOf(raw, w * h - 1), w, h, 500, new byte[2000], size, 0, RD_TEMPLATE_DEFAULT),
                    "image one byte short");
        byte[] small = new byte[16];
        int[] capacity = {2000};
        checkEquals(RD_ERROR_BUFFER_TOO_SMALL, RidgelJavaNative.RdExtract(raw, w, h, 500, small, capacity, 0, RD_TEMPLATE_ISO),
                    "capacity beyond the array");
        check(Arrays.equals(new byte[16], small), "nothing written into the short template array");

        int[] score = {0};
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdVerify(null, iso, score, 0), "verify null query");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdVerify(iso, null, score, 0), "verify null reference");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdVerify(iso, iso, new int[0], 0), "verify into an empty score");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdIdentifyPrepare(null, 0), "prepare null");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdTemplateConvert(null, new byte[2000], new int[] {2000}, 0, RD_TEMPLATE_ANSI),
                    "convert null");
        int[] newSize = {2000};
        checkEquals(RD_ERROR_BUFFER_TOO_SMALL, RidgelJavaNative.RdTemplateConvert(iso, new byte[8], newSize, 0, RD_TEMPLATE_ANSI),
                    "convert into a short array");
        // One view with one minutia (36 bytes): no segments, which format 1 cannot store.
        byte[] oneMinutia = {'F', 'M', 'R', 0, ' ', '2', '0', 0, 0, 0, 0, 36, 0, 0, 1, (byte) 0xF4,
                             1, (byte) 0xF4, 0, (byte) 0xC5, 0, (byte) 0xC5, 1, 0, 0, 0, 60, 1,
                             0x40, 100, 0, 120, 64, 0, 0, 0};
        checkEquals(-208, RidgelJavaNative.RdTemplateConvert(oneMinutia, new byte[1 << 16], new int[] {1 << 16}, 0, 1),
                    "convert a one-minutia record into format 1");

        // A record cut short: its header declares more bytes than the array holds.
        byte[] cut = Arrays.copyOf(iso, iso.length / 2);
        int[] cutScore = {0};
        int cutResult = RidgelJavaNative.RdVerify(cut, iso, cutScore, 0);
        check(cutResult < 0, "verify of a cut record fails, got " + cutResult);
        checkEquals(RD_ERROR_UNSUPPORTED_FORMAT, RidgelJavaNative.RdTemplateConvert(cut, new byte[2000], new int[] {2000}, 0, RD_TEMPLATE_ANSI),
                    "convert of a cut record");
        checkEquals(RD_ERROR_UNSUPPORTED_FORMAT, RidgelJavaNative.RdTemplateConvert(new byte[0], new byte[2000], new int[] {2000}, 0, RD_TEMPLATE_ANSI),
                    "convert of an empty array");

        byte[] rgb = new byte[w * h * 3];
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdBiometricDisplay(iso, raw, w, h, 500, Arrays.copyOf(rgb, rgb.length - 1), -1),
                    "RGB one byte short");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdBiometricDisplay(iso, Arrays.copyOf(raw, 10), w, h, 500, rgb, -1),
                    "display image short");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdBiometricDisplay(null, raw, w, h, 500, rgb, -1), "display null template");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdBiometricDisplay(iso, raw, Integer.MAX_VALUE, Integer.MAX_VALUE, 500, rgb, -1),
                    "display with sides whose RGB size overflows 64 bits");
        checkEquals(RD_OK, RidgelJavaNative.RdBiometricDisplay(iso, raw, w, h, 500, rgb, -1), "display without a context");

        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdEnroll(null, w, h, 500, new byte[2000], new int[] {2000}, new int[1], 0, 0),
                    "enroll null image");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdEnroll(raw, w, h, 500, new byte[2000], new int[] {2000}, new int[0], 0, 0),
                    "enroll into an empty quality");
        // Enrollment takes the format before the context: context 32 is refused.
        checkEquals(RD_ERROR_INVALID_CONTEXT, RidgelJavaNative.RdEnroll(raw, w, h, 500, new byte[2000], new int[] {2000}, new int[1], 0, 32),
                    "enroll on context 32");
        checkEquals(RD_OK, RidgelJavaNative.RdFinalize(), "RdFinalize");
    }

    /** One RdEnroll from Java: its code, the size and quality elements and the bytes written. */
    private static int[] enroll(byte[] raw, int w, int h, byte[] tpt, int capacity, int format) {
        int[] size = {capacity};
        int[] quality = {-7};
        int result = RidgelJavaNative.RdEnroll(raw, w, h, 500, tpt, size, quality, format, 0);
        return new int[] {result, size[0], quality[0]};
    }

    /**
     * The size element changes only when a template is written, as a C caller's
     * capacity does; a refused enrollment keeps no sample, so calling again with a
     * bigger array gives what one call with a big enough array gives.
     */
    private static void sizesAsInC(Path dir) throws Exception {
        Print print1 = new Print(dir, "print1");
        int w = print1.width;
        int h = print1.height;
        byte[] raw = print1.raw;
        byte[] iso = print1.iso;
        Print print2 = new Print(dir, "print2");
        checkEquals(RD_OK, RidgelJavaNative.RdInitialize(), "RdInitialize");

        int[] size = {2000};
        checkEquals(RD_ERROR_BUFFER_TOO_SMALL, RidgelJavaNative.RdExtract(raw, w, h, 500, new byte[10], size, 0, RD_TEMPLATE_FORMAT1),
                    "extract into 10 bytes");
        checkEquals(2000, size[0], "size element after a refused extraction");
        checkEquals(RD_ERROR_BUFFER_TOO_SMALL, RidgelJavaNative.RdTemplateConvert(iso, new byte[8], size, 0, RD_TEMPLATE_ANSI),
                    "convert into 8 bytes");
        checkEquals(2000, size[0], "size element after a refused conversion");
        byte[] exact = new byte[iso.length];
        check(RidgelJavaNative.RdExtract(raw, w, h, 500, exact, size, 0, RD_TEMPLATE_ISO) >= 0, "extract into an array of the template's length");
        checkEquals(iso.length, size[0], "size element after filling the whole array");
        check(Arrays.equals(iso, exact), "template bytes in an array of their length");

        checkEquals(RD_OK, RidgelJavaNative.RdStartEnroll(0), "RdStartEnroll");
        byte[] clean = new byte[4000];
        int[] first = enroll(raw, w, h, clean, clean.length, RD_TEMPLATE_FORMAT1);
        enroll(print2.raw, print2.width, print2.height, clean, clean.length, RD_TEMPLATE_FORMAT1);
        int[] third = enroll(raw, w, h, clean, clean.length, RD_TEMPLATE_FORMAT1);
        check(first[0] == RD_OK && first[1] == clean.length && first[2] == -7, "first sample writes nothing");
        check(third[0] >= RD_ENROLL_LOW && third[2] >= 10, "third sample consolidates, got " + third[0]);

        checkEquals(RD_OK, RidgelJavaNative.RdStartEnroll(0), "RdStartEnroll again");
        int[] wrongFormat = enroll(raw, w, h, new byte[4000], 4000, 5);
        checkEquals(RD_ERROR_UNSUPPORTED_FORMAT, wrongFormat[0], "unsupported format on the first sample");
        for (int i = 0; i < 2; i++) {
            int[] early = i == 0 ? enroll(raw, w, h, new byte[10], 2000, RD_TEMPLATE_FORMAT1)
                                 : enroll(print2.raw, print2.width, print2.height, new byte[10], 2000, RD_TEMPLATE_FORMAT1);
            check(early[0] == RD_OK && early[1] == 2000, "sample " + (i + 1) + " leaves the size element, got " + early[1]);
        }
        int[] refused = enroll(raw, w, h, new byte[10], 2000, RD_TEMPLATE_FORMAT1);
        checkEquals(RD_ERROR_BUFFER_TOO_SMALL, refused[0], "third sample into 10 bytes");
        check(refused[1] == 2000 && refused[2] == -7, "a refused enrollment leaves size and quality");
        byte[] retry = new byte[third[1]];
        int[] again = enroll(raw, w, h, retry, 2000, RD_TEMPLATE_FORMAT1);
        check(Arrays.equals(third, again), "the retry answers as the call that was never refused: "
              + Arrays.toString(third) + " and " + Arrays.toString(again));
        check(Arrays.equals(Arrays.copyOf(clean, third[1]), retry), "the retry writes the same template");
        checkEquals(RD_OK, RidgelJavaNative.RdFinalize(), "RdFinalize");
    }

    private static List<Event> sensorEvents(List<Event> events, String sensor) {
        List<Event> out = new ArrayList<>();
        for (Event e : events) {
            if (e.sensor.equals(sensor)) out.add(e);
        }
        return out;
    }

    /** Plug-in events reach Java on the plug-in's threads and on the caller's own. */
    private static void capture() throws Exception {
        Recorder recorder = new Recorder();
        RidgelJavaNative.setCaptureListener(recorder);
        Thread main = Thread.currentThread();

        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdCapStartCapture(null), "start with a null id");
        checkEquals(RD_ERROR_NOT_INITIALIZED, RidgelJavaNative.RdCapFinalize(), "finalize before initialise");
        checkEquals(RD_OK, RidgelJavaNative.RdCapInitialize(), "RdCapInitialize");
        List<Event> events = recorder.await(2);
        check(sensorEvents(events, "File").isEmpty(), "the File device's event is not delivered");
        List<Event> sync = sensorEvents(events, "JvTs00");
        check(sync.size() == 1 && sync.get(0).value == RD_SENSOR_PLUG && sync.get(0).thread == main,
              "synchronous plug event on the calling Java thread");
        List<Event> async = sensorEvents(events, "JvTs01");
        check(async.size() == 1 && async.get(0).value == RD_SENSOR_PLUG && async.get(0).thread != main,
              "plug event from a native thread");
        // The calling thread is still attached and usable after a callback ran on it.
        int[] major = {0};
        RidgelJavaNative.RdGetRidgelVersion(major, new int[1]);
        checkEquals(6, major[0], "natives still work on the Java thread after its callback");

        recorder.clear();
        checkEquals(RD_OK, RidgelJavaNative.RdCapStartCapture("JvTs01"), "start capture");
        events = recorder.await(3);
        checkEquals(3, events.size(), "finger down, image, finger up");
        if (events.size() == 3) {
            Event down = events.get(0);
            Event image = events.get(1);
            Event up = events.get(2);
            check(down.kind.equals("finger") && down.value == RD_FINGER_DOWN && down.thread != main, "finger down (it throws)");
            check(image.kind.equals("image") && image.thread != main, "image after a throwing callback");
            check(image.width == 400 && image.height == 300 && image.res == 500 && image.image.length == 120000,
                  "a 400 x 300 image as a new byte[120000]");
            boolean pixels = true;
            for (int y = 0; y < 300 && pixels; y++) {
                for (int x = 0; x < 400 && pixels; x++) {
                    pixels = image.image[y * 400 + x] == (byte) (x + 3 * y);
                }
            }
            check(pixels, "image pixels");
            check(up.kind.equals("finger") && up.value == RD_FINGER_UP, "finger up after a throwing callback");
        }
        checkEquals(RD_OK, RidgelJavaNative.RdCapStopCapture("JvTs01"), "stop capture");
        checkEquals(RD_ERROR_INVALID_ARGUMENT, RidgelJavaNative.RdCapStopCapture(null), "stop with a null id");
        checkEquals(RD_ERROR_UNKNOWN_SENSOR, RidgelJavaNative.RdCapStartCapture("Nope1"), "start an unknown sensor");

        // A second round: the same class is recorded again; events keep coming.
        checkEquals(RD_OK, RidgelJavaNative.RdCapFinalize(), "RdCapFinalize");
        checkEquals(RD_ERROR_NOT_INITIALIZED, RidgelJavaNative.RdCapFinalize(), "RdCapFinalize twice");
        recorder.clear();
        checkEquals(RD_OK, RidgelJavaNative.RdCapInitialize(), "RdCapInitialize again");
        events = recorder.await(2);
        checkEquals(1, sensorEvents(events, "JvTs01").size(), "native-thread event after re-initialising");
        checkEquals(RD_OK, RidgelJavaNative.RdCapFinalize(), "RdCapFinalize");
        RidgelJavaNative.setCaptureListener(null);
    }
}

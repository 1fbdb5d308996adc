package kt.utils;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The Java half of the platform bridge as a desktop JVM runs it.
 *
 * The native library calls the three static cpp_* methods; this class records each call,
 * answers queries from a table, answers yes/no and three-button dialogs, and sends answers
 * back through the two native methods. On the phone the same methods drive the adverts,
 * dialogs, album and the rest; here they only keep what they were asked, so that a test
 * can look at it from either side of the JNI boundary.
 *
 * Answers are queued, not sent from inside a request: deliverAnswers() sends them, as the
 * phone posts them to the rendering thread between frames.
 */
public final class KTUtils {
    /** A query that fails with an exception, to show that the native side survives it. */
    public static final int FAILING_QUERY = 999;
    /** The answer type of dialogs: one the native side hands to the pending callback. */
    public static final int DIALOG_ANSWER_TYPE = 0;

    private static final int MESSAGE_YES_NO = 3;
    private static final int MESSAGE_3_BUTTON = 27;

    private static final List<String> calls = new ArrayList<>();
    private static final Map<Integer, String> answers = new HashMap<>();
    private static final List<Object[]> queued = new ArrayList<>();
    private static String dialogAnswer = "Y";

    private KTUtils() {
    }

    // ---- the native side ----

    /** An answer or notification for the native side. */
    public static native void cppcallback(int code, String text, int type);

    /** A query to the native side. */
    public static native String javaActionRetString(int type);

    // ---- called by the native side ----

    public static void cpp_actionvoid(int code, String text) {
        record("void", code, 0, text);
    }

    public static void cpp_actionvoid_callback(int code, int tag, String text) {
        record("callback", code, tag, text);
        if ((code == MESSAGE_YES_NO || code == MESSAGE_3_BUTTON) && dialogAnswer != null) {
            queueAnswer(tag, dialogAnswer, DIALOG_ANSWER_TYPE);
        }
    }

    /** The table's answer; null for a code without one. */
    public static String cpp_action_retstring(int code, String text) {
        record("query", code, 0, text);
        if (code == FAILING_QUERY) {
            throw new IllegalStateException("no answer for query " + code);
        }
        return answers.get(code);
    }

    // ---- the desktop harness ----

    /** Loads the native library, as the phone's activity does at start. */
    public static void loadNative(String path) {
        System.load(path);
    }

    /** Forgets calls, answers and queued answers; dialogs are answered "Y" again. */
    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        queued.clear();
        dialogAnswer = "Y";
    }

    public static synchronized void setAnswer(int code, String text) {
        answers.put(code, text);
    }

    /** "Y", "N", or null for dialogs that stay open. */
    public static synchronized void setDialogAnswer(String answer) {
        dialogAnswer = answer;
    }

    /** The calls since the last take, each "kind code tag text", oldest first. */
    public static synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    /** An answer for deliverAnswers to send; the text may be null. */
    public static synchronized void queueAnswer(int code, String text, int type) {
        queued.add(new Object[] {code, text, type});
    }

    /** Sends the queued answers through the native side, in order; returns their number. */
    public static int deliverAnswers() {
        List<Object[]> sending;
        synchronized (KTUtils.class) {
            sending = new ArrayList<>(queued);
            queued.clear();
        }
        for (Object[] answer : sending) {
            cppcallback((Integer) answer[0], (String) answer[1], (Integer) answer[2]);
        }
        return sending.size();
    }

    /** Asks the native side, as Java code on the phone would. */
    public static String askNative(int type) {
        return javaActionRetString(type);
    }

    private static synchronized void record(String kind, int code, int tag, String text) {
        calls.add(kind + " " + code + " " + tag + " " + (text == null ? "<null>" : text));
    }
}

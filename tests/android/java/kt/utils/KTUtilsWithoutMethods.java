package kt.utils;

/** A bridge class that offers none of the three methods the native side calls. */
public final class KTUtilsWithoutMethods {
    private KTUtilsWithoutMethods() {
    }

    /** Same name as a bridge method, other signature: must not be taken for it. */
    public static int cpp_action_retstring(int code) {
        return code;
    }
}

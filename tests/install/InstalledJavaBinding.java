// Run as a source file with the installed jar on the class path and the
// installed library folder as java.library.path: prints the library version.
import com.morvane.ridgeljava.RidgelJavaNative;

public class InstalledJavaBinding {
    public static void main(String[] args) {
        int[] major = new int[1];
        int[] minor = new int[1];
        int rc = RidgelJavaNative.RdGetRidgelVersion(major, minor);
        System.out.println("ridgel " + major[0] + "." + minor[0]);
        System.exit(rc == 0 ? 0 : 1);
    }
}

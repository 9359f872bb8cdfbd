package dravon.kelm.libvorla.manipulator;

import dravon.kelm.libvorla.testprocess.Child;
import java.io.IOException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.time.Duration;
import java.util.List;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * Runs a main class of the tests in a child virtual machine with the same
 * settings as this one, so that a case that brings its process down fails a
 * test instead of killing the test runner, and one that hangs fails it at
 * the limit.
 */
final class ChildJvm {
    /** What HotSpot prints when -Xcheck:jni finds misuse, or for native access not enabled. */
    static final Pattern JNI_WARNING = Pattern.compile(
            "WARNING in native method|WARNING: JNI local refs|FATAL ERROR in native method|restricted method");

    record Result(int exitCode, String output) {
        boolean jniWarned() { return JNI_WARNING.matcher(output).find(); }
    }

    private ChildJvm() {}

    static Result run(Class<?> mainClass, List<String> jvmOptions, String... args)
            throws IOException, InterruptedException {
        return run(Child.LIMIT, mainClass, jvmOptions, args);
    }

    /** Runs the child within the limit; one still running then is killed and fails the test. */
    static Result run(Duration limit, Class<?> mainClass, List<String> jvmOptions, String... args)
            throws IOException, InterruptedException {
        return runIn(null, limit, mainClass, jvmOptions, args);
    }

    /** The same in that working folder (null: this process's). */
    static Result runIn(Path folder, Duration limit, Class<?> mainClass, List<String> jvmOptions, String... args)
            throws IOException, InterruptedException {
        List<String> command = new ArrayList<>();
        command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
        command.add("-Xcheck:jni");
        command.add("--enable-native-access=ALL-UNNAMED");
        command.add("-XX:+DisplayVMOutputToStderr");
        command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
        command.addAll(jvmOptions);
        command.add("-cp");
        command.add(classPathOf(mainClass, Manipulator.class, dravon.kelm.libvorla.scenesupport.SceneNodes.class));
        command.add(mainClass.getName());
        command.addAll(List.of(args));
        ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true);
        if (folder != null) builder.directory(folder.toFile());
        Child.Ended ended = Child.run(builder, limit);
        return new Result(ended.exitCode(), ended.output());
    }

    static Result run(Class<?> mainClass, String... args) throws IOException, InterruptedException {
        return run(mainClass, List.of(), args);
    }

    // The jars the classes came from: under the JUnit launcher the test
    // classes are not on java.class.path.
    private static String classPathOf(Class<?>... classes) {
        return Stream.of(classes)
                .map(c -> {
                    try {
                        return Path.of(c.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
                    } catch (java.net.URISyntaxException e) {
                        throw new IllegalStateException(e);
                    }
                })
                .distinct()
                .collect(Collectors.joining(java.io.File.pathSeparator));
    }
}

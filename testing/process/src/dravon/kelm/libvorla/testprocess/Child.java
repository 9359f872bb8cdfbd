package dravon.kelm.libvorla.testprocess;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;
import java.util.concurrent.TimeUnit;

/**
 * A child process that a test waits for within a limit: its output is
 * collected while it runs (so a child that writes much never blocks on a
 * full pipe), and one still running at the limit is killed, with everything
 * it started, and fails the test with what it said so far.
 */
public final class Child {
    /** How long a test waits for a child unless it says otherwise. */
    public static final Duration LIMIT = Duration.ofSeconds(120);

    /** How a child ended: its exit status and its output (stdout, and stderr when redirected into it). */
    public record Ended(int exitCode, String output) {}

    private Child() {}

    /** Starts the command and waits for it within the limit. */
    public static Ended run(ProcessBuilder command, Duration limit) throws IOException, InterruptedException {
        return waitFor(command.start(), limit);
    }

    /** Waits for a started child within the limit, reading its standard output meanwhile. */
    public static Ended waitFor(Process child, Duration limit) throws InterruptedException {
        ByteArrayOutputStream output = new ByteArrayOutputStream();
        Thread reader = new Thread(() -> {
            try (InputStream in = child.getInputStream()) {
                in.transferTo(output);
            } catch (IOException e) {
                // The pipe closed under the reader: the child was killed.
            }
        }, "output of " + child.pid());
        reader.setDaemon(true);
        reader.start();
        if (!child.waitFor(limit.toMillis(), TimeUnit.MILLISECONDS)) {
            String command = programOf(child);  // read while it lives
            child.descendants().forEach(ProcessHandle::destroyForcibly);
            child.destroyForcibly().waitFor();
            reader.join(TimeUnit.SECONDS.toMillis(5));
            throw new AssertionError("the child " + command + " did not end within "
                    + limit.toSeconds() + " s and was killed; its output:\n" + output.toString(StandardCharsets.UTF_8));
        }
        // What it wrote before it ended; a grandchild that keeps the pipe open is not waited for long.
        reader.join(TimeUnit.SECONDS.toMillis(10));
        return new Ended(child.exitValue(), output.toString(StandardCharsets.UTF_8));
    }

    /**
     * The program a living child runs, from its command line in /proc: the JDK's own
     * {@code Process.info()} makes a JNI local reference per argument, past what -Xcheck:jni
     * allows for a long command line.
     */
    private static String programOf(Process child) {
        try {
            byte[] line = Files.readAllBytes(Path.of("/proc", Long.toString(child.pid()), "cmdline"));
            int end = 0;
            while (end < line.length && line[end] != 0) ++end;
            if (end > 0) return new String(line, 0, end, StandardCharsets.UTF_8);
        } catch (IOException e) {
            // Gone meanwhile: named by its number.
        }
        return "process " + child.pid();
    }
}

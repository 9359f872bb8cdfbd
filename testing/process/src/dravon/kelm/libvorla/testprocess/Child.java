package dravon.kelm.libvorla.testprocess;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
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
        String command = child.info().command().orElse("process");  // a dead process has no info left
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
}

package dravon.kelm.libvorla.editor;

import java.io.IOException;
import java.io.InputStream;
import java.util.Arrays;

/**
 * The last {@link #KEPT} bytes of a stream, read on a thread of its own until it ends: what a
 * model's reader says is read as it comes (a reader that warns more than a pipe holds would
 * otherwise wait for us while we wait for it), and only its end is kept, however much it says.
 */
final class OutputTail {
    static final int KEPT = 8192;
    private final byte[] ring = new byte[KEPT];
    private long total;
    private final Thread reader;

    OutputTail(InputStream in) {
        reader = new Thread(() -> {
            byte[] buffer = new byte[65536];
            try (in) {
                for (int n; (n = in.read(buffer)) > 0;) {
                    synchronized (this) {
                        int from = Math.max(0, n - KEPT);  // what the rest of this read pushes out
                        total += from;
                        for (int i = from; i < n; ++i) ring[(int) (total++ % KEPT)] = buffer[i];
                    }
                }
            } catch (IOException e) {
                // The process is gone: what it said until then is kept.
            }
        }, "model loader output");
        reader.setDaemon(true);
        reader.start();
    }

    /** What was kept, once the stream has ended. */
    byte[] bytes() throws InterruptedException {
        reader.join();
        synchronized (this) {
            int kept = (int) Math.min(total, KEPT);
            byte[] last = new byte[kept];
            for (int i = 0; i < kept; ++i) last[i] = ring[(int) ((total - kept + i) % KEPT)];
            return last;
        }
    }

    /** The last line said that is not blank, printable. */
    String lastLine() throws InterruptedException {
        byte[] kept = bytes();
        int end = kept.length;
        while (end > 0 && (kept[end - 1] == '\n' || kept[end - 1] == '\r' || kept[end - 1] == ' ')) --end;
        int start = end;
        while (start > 0 && kept[start - 1] != '\n') --start;
        return FileName.printable(Arrays.copyOfRange(kept, start, end)).strip();
    }
}

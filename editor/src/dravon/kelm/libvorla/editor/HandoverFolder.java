package dravon.kelm.libvorla.editor;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Comparator;
import java.util.stream.Stream;

/**
 * Where the model loader hands each model over: a folder of this process's own in the temporary
 * folder, that only the user can enter (the models may come from a private folder), named after
 * the process (vorla-editor.PID.XXXX). It goes when the editor exits; one that an editor killed
 * outright left is removed by the next editor, once no process of its id is alive.
 */
final class HandoverFolder {
    private static Path folder;
    private static boolean removalSet;
    private static boolean removed;

    private HandoverFolder() {}

    static synchronized Path get() throws IOException {
        if (removed) throw new IOException("the editor is exiting");
        if (folder == null) {
            removeLeftovers();
            // The removal is set before the folder is made: an exit between the two leaves nothing.
            // In the editor the exit's own hook removes it, once the editor's thread is parked (so
            // that nothing more is made in it); elsewhere (a test driving an editor) a hook of its own.
            if (!removalSet && !ExitGate.entered()) {
                Runtime.getRuntime().addShutdownHook(new Thread(HandoverFolder::remove, "handover folder removal"));
            }
            removalSet = true;
            folder = Files.createTempDirectory("vorla-editor." + ProcessHandle.current().pid() + ".",
                                               PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        }
        return folder;
    }

    /** The loaders writing into the folder now (one a model being opened): the removal ends them first. */
    private static final java.util.Set<Process> writers = new java.util.HashSet<>();

    /** Starts a loader that writes into the folder; none once the folder is removed. */
    static synchronized Process start(ProcessBuilder loader) throws IOException {
        if (removed) throw new IOException("the editor is exiting");
        Process writer = loader.start();
        writers.add(writer);
        return writer;
    }

    /** That loader (if any) has ended: its folder goes. */
    static synchronized void done(Path work, Process writer) {
        writers.remove(writer);
        if (work != null) removeTree(work);
    }

    /**
     * Removes this process's folder, if it made one, for good: none is made after. The loaders still
     * writing into it are ended first, so that nothing they write keeps the folder.
     */
    static synchronized void remove() {
        for (Process writer : writers) writer.destroyForcibly();
        for (Process writer : writers) {
            try {
                writer.waitFor(2, java.util.concurrent.TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
        writers.clear();
        if (folder != null) removeTree(folder);
        folder = null;
        removed = true;
    }

    /** A folder of its own in the handover folder, for one model. */
    static synchronized Path newWork() throws IOException {
        return Files.createTempDirectory(get(), "model");
    }

    private static void removeLeftovers() {
        File[] all = new File(System.getProperty("java.io.tmpdir")).listFiles((d, n) -> n.startsWith("vorla-editor."));
        if (all == null) return;
        for (File f : all) {
            String[] parts = f.getName().split("\\.");
            try {
                long pid = Long.parseLong(parts[1]);
                if (f.isDirectory() && Files.isWritable(f.toPath()) && ProcessHandle.of(pid).isEmpty()) removeTree(f.toPath());
            } catch (RuntimeException e) {
                // Not one of ours.
            }
        }
    }

    static void removeTree(Path root) {
        try (Stream<Path> paths = Files.walk(root)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            // What cannot be removed now is removed by the next editor.
        }
    }
}

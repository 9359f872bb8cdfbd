package dravon.kelm.libvorla.editor;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Comparator;
import java.util.stream.Stream;

/**
 * Where the model loader hands each model over: a folder of this process's own (the models may
 * come from a private folder), named after the process (vorla-editor.PID.XXXX), in a folder only
 * the user can write: XDG_RUNTIME_DIR where it is set (and the user's own, closed to others), else
 * vorla-editor-UID in the temporary folder, made so and checked to be so. It goes when the editor
 * exits; one that an editor killed outright left is removed by the next editor, once no process of
 * its id is alive. Leftovers are looked for there only: in a folder others may write, another user
 * could plant one, or swap a link in during the removal.
 */
final class HandoverFolder {
    private static Path folder;
    private static boolean removalSet;
    private static boolean removed;

    private HandoverFolder() {}

    static synchronized Path get() throws IOException {
        if (removed) throw new IOException("the editor is exiting");
        if (folder == null) {
            // The removal is set before the folder is made: an exit between the two leaves nothing.
            // In the editor the exit's own hook removes it, once the editor's thread is parked (so
            // that nothing more is made in it); elsewhere (a test driving an editor) a hook of its own.
            if (!removalSet && !ExitGate.entered()) {
                Runtime.getRuntime().addShutdownHook(new Thread(HandoverFolder::remove, "handover folder removal"));
            }
            removalSet = true;
            String prefix = "vorla-editor." + ProcessHandle.current().pid() + ".";
            for (int attempt = 0; folder == null; ++attempt) {
                Path base = privateBase();
                try {
                    folder = base == null ? Files.createTempDirectory(prefix, PRIVATE)
                                          : Files.createTempDirectory(base, prefix, PRIVATE);
                } catch (java.nio.file.NoSuchFileException e) {
                    // Another editor of the user's removed the emptied base meanwhile: made anew.
                    if (attempt > 2) throw e;
                }
            }
        }
        return folder;
    }

    private static final java.nio.file.attribute.FileAttribute<?> PRIVATE =
        PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"));

    /** The user's own folder the handovers go in, its leftovers removed; null if there is none to trust. */
    private static Path privateBase() throws IOException {
        String runtime = System.getenv("XDG_RUNTIME_DIR");
        if (runtime != null && !runtime.isEmpty() && ownAndPrivate(Path.of(runtime))) {
            removeLeftovers(Path.of(runtime));
            return Path.of(runtime);
        }
        Path base = Path.of(System.getProperty("java.io.tmpdir"), "vorla-editor-" + uid());
        try {
            Files.createDirectory(base, PRIVATE);
        } catch (java.nio.file.FileAlreadyExistsException e) {
            // The user's from before, if it is the user's alone.
        }
        if (!ownAndPrivate(base)) return null;
        removeLeftovers(base);
        return base;
    }

    /** A folder itself (no link), the user's, that no one else may enter or write. */
    private static boolean ownAndPrivate(Path folder) throws IOException {
        if (!Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)) return false;
        Object owner = Files.getAttribute(folder, "unix:uid", LinkOption.NOFOLLOW_LINKS);
        int mode = (Integer) Files.getAttribute(folder, "unix:mode", LinkOption.NOFOLLOW_LINKS);
        return owner.equals(uid()) && (mode & 0077) == 0;
    }

    /** This process's user id, as the kernel has it. */
    private static Object uid() throws IOException {
        return Files.getAttribute(Path.of("/proc/self"), "unix:uid");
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
        if (folder != null) {
            removeTree(folder);
            // The temporary folder's own base goes too once empty (another editor's folder keeps it).
            Path base = folder.getParent();
            if (base.getFileName().toString().startsWith("vorla-editor-")) base.toFile().delete();
        }
        folder = null;
        removed = true;
    }

    /** A folder of its own in the handover folder, for one model. */
    static synchronized Path newWork() throws IOException {
        return Files.createTempDirectory(get(), "model");
    }

    /** The folders of editors of the user's that are gone, in the user's own private base. */
    private static void removeLeftovers(Path base) {
        File[] all = base.toFile().listFiles((d, n) -> n.startsWith("vorla-editor."));
        if (all == null) return;
        for (File f : all) {
            String[] parts = f.getName().split("\\.");
            try {
                long pid = Long.parseLong(parts[1]);
                if (ownAndPrivate(f.toPath()) && ProcessHandle.of(pid).isEmpty()) removeTree(f.toPath());
            } catch (RuntimeException | IOException e) {
                // Not one of ours.
            }
        }
    }

    /** Removes a folder and what it holds, following no link (a link found is removed itself). */
    static void removeTree(Path root) {
        try (Stream<Path> paths = Files.walk(root)) {
            paths.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        } catch (IOException e) {
            // What cannot be removed now is removed by the next editor.
        }
    }
}

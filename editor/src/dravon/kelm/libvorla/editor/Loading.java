package dravon.kelm.libvorla.editor;

import java.io.File;
import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * A model being read: in a process of its own (a reader that crashes takes only that process
 * down, one that never returns is stopped after {@link #READ_SECONDS}), which hands it over as
 * .osgb. The editor opens its window while the loader reads; {@link #finish} waits for the loader
 * and reads what it handed over.
 */
final class Loading {
    /** How long one model's reader may take before it is stopped. */
    static final long READ_SECONDS = 60;

    /** How many models' loaders run at once. */
    static final int AT_ONCE = 4;

    private final FileName file;
    private final Path work;
    private final Process loader;
    private final OutputTail tail;
    private String why;  // the reason it cannot be read, once known
    private Model model;  // once read

    private Loading(FileName file, Path work, Process loader, OutputTail tail, String why) {
        this.file = file;
        this.work = work;
        this.loader = loader;
        this.tail = tail;
        this.why = why;
    }

    /** Reads a model, start to finish; null, with the reason added to {@code problems}, when it cannot be read. */
    static Model load(FileName file, List<String> problems) {
        return start(file).finish(problems);
    }

    static Model load(File file, List<String> problems) {
        return load(FileName.of(file), problems);
    }

    /** Starts the model's loader. It dies with the thread that starts it: start it on one that outlives it. */
    static Loading start(FileName file) {
        String loader = System.getProperty("vorla.editor.loader");
        if (loader == null) return new Loading(file, null, null, null, "the model loader is not set (-Dvorla.editor.loader)");
        Path work = null;
        try {
            // The loader reads the model through a link of ours, named like the model: no name
            // of the file system's can be misread on its way there.
            work = HandoverFolder.newWork();
            Path link = work.resolve("model" + file.suffix());
            if (!HostModels.linkModel(file.bytes(), FileName.of(link.toString()).bytes())) {
                HandoverFolder.done(work, null);
                return new Loading(file, null, null, null, "could not link to it from " + work);
            }
            ProcessBuilder builder = new ProcessBuilder(loader, link.toString(), work.resolve("handover.osgb").toString(),
                                                        work.resolve("verdict").toString())
                    .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")))
                    .redirectErrorStream(true);
            // The loader dies with us, and does nothing if we are gone before it starts.
            builder.environment().put("VORLA_EDITOR_PID", Long.toString(ProcessHandle.current().pid()));
            Process p = HandoverFolder.start(builder);  // which the folder's removal ends first
            return new Loading(file, work, p, new OutputTail(p.getInputStream()), null);
        } catch (IOException e) {
            HandoverFolder.done(work, null);
            return new Loading(file, null, null, null, "could not run the model loader: " + e.getMessage());
        }
    }

    /** Whether its loader still runs. */
    boolean reading() {
        return loader != null && loader.isAlive();
    }

    /** The model, or null with the reason added to {@code problems}. */
    Model finish(List<String> problems) {
        try {
            if (why == null) why = read();
        } finally {
            if (loader != null) HandoverFolder.done(work, loader);
        }
        if (why == null) return model;
        problems.add(file + ": " + why);
        return null;
    }

    /** Null once the model is read; else why not. */
    private String read() {
        Process p = loader;
        try {
            if (!ExitGate.outside(() -> p.waitFor(READ_SECONDS, TimeUnit.SECONDS))) {
                p.destroyForcibly().waitFor();
                return "OpenSceneGraph's reader did not finish within " + READ_SECONDS + " s";
            }
            String refused = LoaderVerdict.of(p.exitValue(), work.resolve("verdict"), tail.lastLine());
            if (refused != null) return refused;
            String[] why = new String[1];
            long root = HostModels.readModel(work.resolve("handover.osgb").toString(), why);
            if (root == 0) return why[0] != null ? why[0] : "OpenSceneGraph could not read what the loader handed over";
            model = new Model(FileName.printable(file.name()), file, HostModels.identity(file.bytes()), root,
                              HostNodes.parts(root));
            return null;
        } catch (IOException e) {
            return "could not run the model loader: " + e.getMessage();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return "interrupted";
        } catch (Exception e) {
            return "could not wait for the model loader: " + e;
        }
    }
}

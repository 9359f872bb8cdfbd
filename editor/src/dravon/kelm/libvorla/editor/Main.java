package dravon.kelm.libvorla.editor;

import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

/**
 * The editor's program: its command line, then the session's course. The models' loaders start
 * first and the window opens while they read; then a session in the window, a scripted one, or
 * one played from a file.
 */
public final class Main {
    /** The stack of the editor's thread: as large as the one the model loader reads on. */
    static final long STACK = 512L << 20;

    private Main() {}

    public static void main(String[] args) throws Exception {
        FileName[] raw = FileName.arguments(args);
        // The editor runs on a thread with the loader's stack: a model nested as deep as the
        // loader read and accepted is one that the editor's traversals can walk too.
        Throwable[] failed = new Throwable[1];
        Thread editor = new Thread(null, () -> {
            ExitGate.enter();
            try {
                run(args, raw);
            } catch (Throwable t) {
                failed[0] = t;
            } finally {
                ExitGate.leave();
            }
        }, "editor", STACK);
        editor.start();
        editor.join();
        if (failed[0] != null) {
            failed[0].printStackTrace();
            System.exit(1);
        }
    }

    /** The end of a session with no person at the keys: what it did, then its save, or why not (exit 1). */
    static void finish(String done, String why, FileName saveTo) {
        System.out.println(done);
        if (why != null) {
            System.err.println("not saved: " + why);
            ExitGate.exit(1);
        }
        if (saveTo != null) System.out.println("saved " + saveTo);
    }

    static void run(String[] args, FileName[] raw) throws IOException {
        CommandLine.Options o;
        try {
            o = CommandLine.parse(args, raw);
        } catch (CommandLine.Unusable bad) {
            System.err.println(bad.getMessage());
            System.err.println(CommandLine.USAGE);
            ExitGate.exit(2);
            return;
        }
        List<Playback.Event> events = null;
        if (o.play() != null) {
            try {
                events = Playback.read(o.play());
            } catch (Playback.BadLine | IOException bad) {
                System.err.println("cannot play " + bad.getMessage());
                ExitGate.exit(2);
            }
        }
        List<FileName> files = o.files();
        // The first models' loaders start now, and the window opens and draws while they read;
        // a few at a time, each the next as one ends (a loader may take gigabytes). They are
        // started on this thread, which outlives them: a loader dies with the thread that started it.
        List<Loading> loading = new ArrayList<>();
        for (int i = 0; i < Math.min(Loading.AT_ONCE, files.size()); ++i) loading.add(Loading.start(files.get(i)));
        if (o.script() != null || o.play() != null) System.setProperty("java.awt.headless", "true");
        Editor e = null;
        IllegalStateException noWindow = null;
        if (!files.isEmpty()) {
            try {
                e = Editor.opening(800, 600, o.copies(), files);
            } catch (IllegalStateException x) {
                noWindow = x;
            }
        }
        List<Model> models = new ArrayList<>();
        List<String> problems = new ArrayList<>();
        for (int i = 0; i < files.size(); ++i) {
            Model m = loading.get(i).finish(problems);
            if (m != null) models.add(m);
            if (i + Loading.AT_ONCE < files.size()) loading.add(Loading.start(files.get(i + Loading.AT_ONCE)));
        }
        for (String p : problems) System.err.println("cannot open " + p);
        if (!files.isEmpty() && models.isEmpty()) {
            if (e != null) e.close();
            System.err.println("no model could be opened");
            ExitGate.exit(2);
        }
        if (noWindow != null) throw noWindow;
        if (e == null) e = new Editor(800, 600, o.copies(), models);
        else e.addModels(models);
        e.saving.overwrite = o.overwrite();
        if (o.saveTo() != null) e.saving.target = o.saveTo();
        if (events != null) {
            String why;
            try {
                why = Playback.play(e, events);
            } catch (Playback.BadLine bad) {
                e.close();
                System.err.println("cannot play " + bad.getMessage());
                ExitGate.exit(2);
                return;
            }
            if (why == null && o.saveTo() != null) why = e.save(o.saveTo());
            e.close();
            finish("played " + events.size() + " events of " + o.play(), why, o.saveTo());
            return;
        }
        if (o.script() != null) {
            List<ScriptedSession.Step> steps = new ScriptedSession(e, o.script()).run();
            ContactSheet.write(steps, new File(o.script(), "contact-sheet.png"));
            String why = o.saveTo() == null ? null : e.save(o.saveTo());
            e.close();
            finish("scripted session: " + steps.size() + " steps, pictures and contact-sheet.png in " + o.script(), why,
                   o.saveTo());
            return;
        }
        System.out.println(Keys.LINE);
        long frames = 0, start = System.nanoTime();
        while (frames < o.frameLimit() && e.frame()) {
            // A run with a frame limit is a measurement: it says when the model was first drawn.
            if (++frames == 1 && o.frameLimit() != Long.MAX_VALUE) {
                java.time.Instant drawn = java.time.Instant.now();
                System.out.printf("first frame drawn at %d.%09d s (since 1970)%n", drawn.getEpochSecond(), drawn.getNano());
            }
        }
        double seconds = (System.nanoTime() - start) / 1e9;
        e.close();
        System.out.printf("%d frames in %.1f s: %.0f frames per second%n", frames, seconds, frames / seconds);
    }
}

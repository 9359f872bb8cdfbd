package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;
import dravon.kelm.libvorla.manipulator.ManipulatorHandler;
import java.awt.Color;
import java.awt.Font;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;

/**
 * A small scene editor: shapes on a ground plane, each under a Manipulator,
 * edited through an EditionManager and the manipulator bridge, with a HUD
 * that says what each key did. Without arguments it opens a window; with
 * {@code --script DIR} it plays a scripted session and writes a PNG after each
 * step and a contact sheet of them all.
 */
public final class Editor {
    static final String[][] DRAGGERS = {
        {"1", "TranslateAxisDragger"}, {"2", "TrackballDragger"}, {"3", "TabBoxDragger"},
        {"4", "RotateSphereDragger"}, {"5", "ScaleAxisDragger"},
    };
    static final String KEYS = "keys: 1 translate 2 trackball 3 tab-box 4 rotate 5 scale  g group u ungroup  Ctrl+Z undo Ctrl+Y redo  h handler  s save  Esc quit";

    /** A shape of the scene: its kind, place, size and colour. */
    record Shape(String name, int kind, double x, double y, double z, double size, float r, float g, float b) {}

    static final Shape[] SHAPES = {
        new Shape("red box", EditorHost.BOX, -3.5, 0, 0.8, 1.6f, 0.85f, 0.15f, 0.12f),
        new Shape("green sphere", EditorHost.SPHERE, 0, 0, 0.9, 1.8f, 0.2f, 0.75f, 0.25f),
        new Shape("blue cone", EditorHost.CONE, 3.5, 0, 0.6, 1.6f, 0.2f, 0.35f, 0.9f),
        new Shape("yellow box", EditorHost.BOX, 0, 3.5, 0.6, 1.2f, 0.9f, 0.8f, 0.15f),
    };

    /**
     * A model read from a file: its name as shown, its file, the file's device and inode (what
     * tells it from any other name of it), its root (one reference held) and its top-level parts.
     */
    record Model(String name, FileName file, long[] identity, long root, long[] parts) {}

    /** How long one model's reader may take before it is stopped. */
    static final long READ_SECONDS = 60;

    /** How many models' loaders run at once. */
    static final int LOADERS_AT_ONCE = 4;

    final List<Model> models = new ArrayList<>();
    FileName saveTarget = FileName.of("edited.osgt");
    boolean overwrite;
    String lastSave = "";
    final EditionManager manager;
    final ManipulatorHandler handler = new ManipulatorHandler();
    /** The edited parts, each a manipulator, in the order the user sees them. */
    final List<Manipulator> manipulators = new ArrayList<>();
    /** The nodes each manipulator holds, as the editor put them there. */
    final java.util.Map<Manipulator, List<Long>> nodesOf = new java.util.HashMap<>();
    /** A part's name as the HUD shows it, by node: its own name, else "part N" in the models' order. */
    final java.util.Map<Long, String> partNames = new java.util.HashMap<>();
    /** The selected parts: only they carry a dragger. */
    final java.util.LinkedHashSet<Manipulator> selected = new java.util.LinkedHashSet<>();
    private long[] handles = new long[0];
    private boolean handlesChanged = true;
    final long editor;
    String draggerType = "TranslateAxisDragger";
    boolean active = true;
    boolean quit;
    final String[] hud = new String[4];
    private final int[] keys = new int[64];
    private boolean hudChanged = true;

    Editor(int width, int height, int copies) {
        this(width, height, copies, List.of());
    }

    /** The editor over those models' parts, each under a manipulator; over its own shapes without models. */
    Editor(int width, int height, int copies, List<Model> models) {
        this(width, height, copies, !models.isEmpty());
        addModels(models);
    }

    /** The editor's window over its own shapes, or over nothing yet when models are to come ({@link #addModels}). */
    private Editor(int width, int height, int copies, boolean modelsToCome) {
        long scene = EditorHost.createGroup();
        if (!modelsToCome) {
            EditorHost.addChild(scene, EditorHost.createShape(EditorHost.GROUND, 0, 0, 0, 14 + 4 * (copies - 1), 0.55f,
                                                              0.55f, 0.5f));
        }
        manager = new EditionManager(scene);
        for (int c = 0; !modelsToCome && c < copies; ++c) {
            for (Shape s : SHAPES) {
                long shape = EditorHost.createShape(s.kind, s.x + 9 * (c % 4), s.y + 9 * (c / 4), s.z, s.size, s.r,
                                                    s.g, s.b);
                partNames.put(shape, s.name());
                edit(shape);
            }
        }
        editor = EditorHost.open(manager.getHandle(), scene, handler.getHandle(), width, height);
        if (editor == 0) throw new IllegalStateException("no window could be opened: is DISPLAY set?");
        hud[3] = KEYS;
        now = snapshot();
    }

    /**
     * The editor's window, open while the models are still being read: it draws one frame saying
     * so, in which the window's own first drawing is done.
     */
    static Editor opening(int width, int height, int copies, List<FileName> files) {
        Editor e = new Editor(width, height, copies, true);
        StringBuilder names = new StringBuilder();
        for (int i = 0; i < Math.min(3, files.size()); ++i) names.append(i == 0 ? "" : ", ").append(FileName.printable(files.get(i).name()));
        if (files.size() > 3) names.append(" and ").append(files.size() - 3).append(" more");
        e.hud[0] = "opening " + names + " ...";
        e.hud[1] = e.hud[2] = "";
        EditorHost.frame(e.editor, e.hud);
        return e;
    }

    /** Puts the parts of those models under manipulators of their own, named, and turns the view on them all. */
    void addModels(List<Model> opened) {
        if (opened.isEmpty()) return;
        int number = 0;
        for (Model model : models) number += model.parts().length;
        for (Model model : opened) {
            models.add(model);
            for (long part : model.parts()) {
                String name = new String(EditorHost.nodeName(part), StandardCharsets.UTF_8);
                ++number;
                partNames.put(part, name.isEmpty() ? "part " + number : name);
                edit(part);
            }
        }
        now = snapshot();
        double[] all = sceneBound();
        EditorHost.homeOn(editor, all[0], all[1], all[2], all[3]);
        hudChanged = true;
    }

    /** A part under a manipulator of its own, with no dragger until it is selected. */
    private void edit(long part) {
        Manipulator m = new Manipulator("");
        m.addNode(part);
        manager.addNode(m);
        manipulators.add(m);
        nodesOf.put(m, new ArrayList<>(List.of(part)));
        handlesChanged = true;
    }

    /** The name the HUD shows for an edited part: its node's, or how many nodes it groups. */
    String nameOf(Manipulator m) {
        List<Long> nodes = nodesOf.get(m);
        return nodes.size() == 1 ? partNames.getOrDefault(nodes.get(0), "a part") : "a group of " + nodes.size();
    }

    /** The first edited part of that name, else the first group holding a node of that name; or -1. */
    int partNamed(String name) {
        for (int i = 0; i < manipulators.size(); ++i) {
            if (nameOf(manipulators.get(i)).equals(name)) return i;
        }
        for (int i = 0; i < manipulators.size(); ++i) {
            for (long node : nodesOf.get(manipulators.get(i))) {
                if (name.equals(partNames.get(node))) return i;
            }
        }
        return -1;
    }

    /** Makes those parts the selection: they get the chosen dragger, the others none. */
    void select(java.util.Collection<Manipulator> next) {
        java.util.Set<Manipulator> wanted = new java.util.HashSet<>(next);
        for (Manipulator m : selected) {
            if (!wanted.contains(m)) m.setDraggerType("");
        }
        for (Manipulator m : manipulators) {
            if (wanted.contains(m) && !selected.contains(m)) m.setDraggerType(draggerType);
        }
        selected.clear();
        for (Manipulator m : manipulators) {
            if (wanted.contains(m)) selected.add(m);
        }
        unedited();
        hudChanged = true;
    }

    /** What changes no part (the selection, the type for the next) is kept as the session is now. */
    private void unedited() {
        if (now != null) now = new SessionState(now.parts(), List.copyOf(selected), draggerType);
    }

    /** A click that picked that part (-1: empty space): it alone is selected, or with Shift, toggled. */
    void clicked(int part, boolean shift) {
        if (part < 0) {
            if (!shift) select(List.of());
            return;
        }
        Manipulator m = manipulators.get(part);
        if (!shift) {
            select(List.of(m));
            return;
        }
        List<Manipulator> next = new ArrayList<>(selected);
        if (!next.remove(m)) next.add(m);
        select(next);
    }

    /**
     * Takes a manipulator out of the scene, its nodes out of it first. It is kept, with its nodes
     * and references, for an undo or redo to bring back.
     */
    private void detach(Manipulator m) {
        m.setDraggerType("");
        for (int i = nodesOf.get(m).size() - 1; i >= 0; --i) m.removeNodeAtPosition(i);
        manager.removeNode(m);
        selected.remove(m);
        handlesChanged = true;
    }

    /** Puts a kept manipulator back in the scene with its nodes. */
    private void attach(Manipulator m) {
        for (long node : nodesOf.get(m)) m.addNode(node);
        manager.addNode(m);
        handlesChanged = true;
    }

    /** Groups the selected parts under one manipulator, each where it was moved to. */
    void groupSelected() {
        List<Manipulator> parts = new ArrayList<>(selected);
        if (parts.size() < 2) return;
        Manipulator merged = new Manipulator(draggerType);
        List<Long> nodes = new ArrayList<>();
        int at = manipulators.indexOf(parts.get(0));
        for (Manipulator m : parts) {
            long selection = m.getSelection();
            for (long node : nodesOf.get(m)) {
                // Its reference is the editor's: an undo and a redo may take the node out and back.
                long placed = EditorHost.placed(node, selection);
                if (placed != node) partNames.put(placed, partNames.get(node));
                merged.addNode(placed);
                nodes.add(placed);
            }
            EditorHost.unref(selection);
            detach(m);
        }
        manager.addNode(merged);
        manipulators.removeAll(new java.util.HashSet<>(parts));
        manipulators.add(Math.min(at, manipulators.size()), merged);
        nodesOf.put(merged, nodes);
        selected.add(merged);
        hudChanged = true;
    }

    /** Splits each selected group into a manipulator per node, each where the group had moved it. */
    void ungroupSelected() {
        for (Manipulator group : new ArrayList<>(selected)) {
            List<Long> nodes = nodesOf.get(group);
            if (nodes.size() < 2) continue;
            long selection = group.getSelection();
            List<Manipulator> singles = new ArrayList<>();
            for (long node : nodes) {
                Manipulator single = new Manipulator("");
                long moved = single.getSelection();
                EditorHost.copyMatrix(selection, moved);
                EditorHost.unref(moved);
                single.addNode(node);
                single.setDraggerType(draggerType);
                nodesOf.put(single, new ArrayList<>(List.of(node)));
                singles.add(single);
            }
            int at = manipulators.indexOf(group);
            EditorHost.unref(selection);
            detach(group);
            for (Manipulator single : singles) manager.addNode(single);
            manipulators.remove(at);
            manipulators.addAll(at, singles);
            selected.addAll(singles);
        }
        hudChanged = true;
    }

    // Undo and redo: each edit keeps the session as it was before and after it.

    /** A part as an edit left it: its manipulator, its nodes and its move. */
    record PartState(Manipulator manipulator, List<Long> nodes, double[] matrix) {}

    /** The session as an edit left it. */
    record SessionState(List<PartState> parts, List<Manipulator> selected, String draggerType) {}

    /** An edit: what it was, and the session before and after it. */
    record Edit(String what, SessionState before, SessionState after) {}

    /** How many edits can be undone. */
    static final int HISTORY = 100;
    private final java.util.ArrayDeque<Edit> undos = new java.util.ArrayDeque<>();
    private final java.util.ArrayDeque<Edit> redos = new java.util.ArrayDeque<>();
    private SessionState now;
    String lastUndo = "";

    double[] matrixOf(Manipulator m) {
        long selection = m.getSelection();
        double[] matrix = EditorHost.matrix(selection);
        EditorHost.unref(selection);
        return matrix;
    }

    SessionState snapshot() {
        List<PartState> parts = new ArrayList<>(manipulators.size());
        for (Manipulator m : manipulators) parts.add(new PartState(m, List.copyOf(nodesOf.get(m)), matrixOf(m)));
        return new SessionState(parts, List.copyOf(selected), draggerType);
    }

    /** Records what has just been done, against the session as it was before. */
    void edited(String what) {
        SessionState after = snapshot();
        undos.push(new Edit(what, now, after));
        while (undos.size() > HISTORY) undos.removeLast();
        redos.clear();
        now = after;
        lastUndo = "";
        hudChanged = true;
    }

    /** A drag has ended when a selected part has moved since the last edit. */
    void noticeDrags() {
        for (PartState part : now.parts()) {
            if (selected.contains(part.manipulator()) && !Arrays.equals(part.matrix(), matrixOf(part.manipulator()))) {
                edited("drag of " + (selected.size() == 1 ? nameOf(part.manipulator()) : selected.size() + " parts"));
                return;
            }
        }
    }

    void undo() {
        step(true);
    }

    void redo() {
        step(false);
    }

    /** Undoes the last edit (back), or redoes the last one undone, and says which. */
    private void step(boolean back) {
        java.util.ArrayDeque<Edit> from = back ? undos : redos, to = back ? redos : undos;
        Edit edit = from.poll();
        lastUndo = edit == null ? (back ? "nothing to undo" : "nothing to redo")
                                : (back ? "undone: " : "redone: ") + edit.what();
        if (edit != null) {
            restore(back ? edit.before() : edit.after());
            to.push(edit);
        }
        hudChanged = true;
    }

    /** Puts the session back as it was: its parts, each under its own manipulator as then, where they were. */
    void restore(SessionState target) {
        java.util.Set<Manipulator> wanted = new java.util.HashSet<>();
        for (PartState part : target.parts()) wanted.add(part.manipulator());
        java.util.Set<Manipulator> shown = new java.util.HashSet<>(manipulators);
        for (Manipulator m : manipulators) {
            if (!wanted.contains(m)) detach(m);
        }
        List<Manipulator> before = new ArrayList<>(selected);
        manipulators.clear();
        for (PartState part : target.parts()) {
            Manipulator m = part.manipulator();
            if (!shown.contains(m)) attach(m);
            long selection = m.getSelection();
            EditorHost.setMatrix(selection, part.matrix());
            EditorHost.unref(selection);
            manipulators.add(m);
        }
        draggerType = target.draggerType();
        for (Manipulator m : before) {
            if (wanted.contains(m)) m.setDraggerType("");
        }
        selected.clear();
        for (Manipulator m : target.selected()) {
            m.setDraggerType(draggerType);
            selected.add(m);
        }
        handlesChanged = true;
        now = target;
    }

    /** The sphere around every part, where the manipulators have put them. */
    double[] sceneBound() {
        double[] min = {Double.MAX_VALUE, Double.MAX_VALUE, Double.MAX_VALUE};
        double[] max = {-Double.MAX_VALUE, -Double.MAX_VALUE, -Double.MAX_VALUE};
        for (Manipulator m : manipulators) {
            long selection = m.getSelection();
            double[] b = EditorHost.worldBound(selection);
            EditorHost.unref(selection);
            if (b[3] <= 0) continue;
            for (int i = 0; i < 3; ++i) {
                min[i] = Math.min(min[i], b[i] - b[3]);
                max[i] = Math.max(max[i], b[i] + b[3]);
            }
        }
        if (min[0] > max[0]) return new double[] {0, 0, 0, 1};
        double r = 0;
        for (int i = 0; i < 3; ++i) r = Math.max(r, (max[i] - min[i]) / 2);
        return new double[] {(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2, r * Math.sqrt(3)};
    }

    /**
     * Reads a model: in a process of its own (a reader that crashes takes only that process down,
     * one that never returns is stopped after {@link #READ_SECONDS}), which hands it over as
     * .osgb. Null, with the reason added to {@code problems}, when it cannot be read.
     */
    static Model load(File file, List<String> problems) {
        return load(FileName.of(file), problems);
    }

    static Model load(FileName file, List<String> problems) {
        return Loading.start(file).finish(problems);
    }

    /**
     * A model whose loader has been started: the editor opens its window meanwhile, and
     * {@link #finish} waits for the loader and reads what it handed over.
     */
    static final class Loading {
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

        static Loading start(FileName file) {
            String loader = System.getProperty("vorla.editor.loader");
            if (loader == null) return new Loading(file, null, null, null, "the model loader is not set (-Dvorla.editor.loader)");
            Path work = null;
            try {
                // The loader reads the model through a link of ours, named like the model: no name
                // of the file system's can be misread on its way there.
                work = HandoverFolder.newWork();
                Path link = work.resolve("model" + file.suffix());
                if (!EditorHost.linkModel(file.bytes(), FileName.of(link.toString()).bytes())) {
                    HandoverFolder.done(work, null);
                    return new Loading(file, null, null, null, "could not link to it from " + work);
                }
                ProcessBuilder builder = new ProcessBuilder(loader, link.toString(), work.resolve("handover.osgb").toString(),
                                                            work.resolve("verdict").toString())
                        .redirectErrorStream(true);
                // The loader dies with us, and does nothing if we are gone before it starts.
                builder.environment().put("VORLA_EDITOR_PID", Long.toString(ProcessHandle.current().pid()));
                Process p = HandoverFolder.start(builder);  // which the folder's removal ends first
                // What the reader says is read as it comes (a reader that warns more than a pipe
                // holds would otherwise wait for us while we wait for it), and only its end is kept,
                // however much it says.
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
                String refused = verdict(p.exitValue(), work.resolve("verdict"), tail.lastLine());
                if (refused != null) return refused;
                long root = EditorHost.readModel(work.resolve("handover.osgb").toString());
                if (root == 0) return "OpenSceneGraph could not read what the loader handed over";
                model = new Model(FileName.printable(file.name()), file, EditorHost.identity(file.bytes()), root,
                                  EditorHost.parts(root));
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

    /**
     * Why the loader handed no model over: its own verdict, or, when it gave none, how its process
     * ended, with the last words it said, made printable. Null when it handed the model over.
     */
    static String verdict(int status, Path verdict, String lastWords) throws IOException {
        byte[] said = Files.exists(verdict) ? Files.readAllBytes(verdict) : new byte[0];
        // "confined" once the box is closed, a line for each confinement missing, then "ok",
        // "refused" or "stopped" and the reason.
        List<String> lines = new ArrayList<>();
        for (int start = 0, i = 0; i <= said.length; ++i) {
            if (i == said.length || said[i] == '\n') {
                lines.add(FileName.printable(Arrays.copyOfRange(said, start, i)));
                start = i + 1;
            }
        }
        boolean filtered = lines.contains("confined");
        for (String line : lines) {
            if (!line.startsWith("unconfined ")) continue;
            unconfined(line.substring("unconfined ".length()));
            if (line.startsWith("unconfined the seccomp filter") || line.startsWith("unconfined no new privileges")) filtered = false;
        }
        lines.removeIf(line -> line.equals("confined") || line.startsWith("unconfined "));
        String first = lines.isEmpty() ? "" : lines.get(0), reason = lines.size() > 1 ? lines.get(1) : "";
        if (status == 0 && first.equals("ok")) return null;
        if ((status == 3 && first.equals("refused")) || (status == 5 && first.equals("stopped"))) return reason;
        String words = lastWords.isEmpty() ? "" : " (its last words: " + lastWords + ")";
        // The filter's stop ends the reader with SIGSYS, uncaught, when the C library had blocked
        // every signal for the call: it does so only to start a process (fork, posix_spawn).
        if (status == 128 + 31 && filtered) return "the model's reader tried to start a process and was stopped";
        if (status > 128) {  // ended by a signal: 128 + its number
            int signal = status - 128;
            if (CRASHES.contains(signal)) {
                return "OpenSceneGraph's reader crashed on it (" + signalName(signal) + "): corrupt or truncated?" + words;
            }
            return "the reader was ended by " + signalName(signal) + " before it had read the file" + words;
        }
        return "the reader ended with status " + status + " before it had read the file" + words;
    }

    private static final java.util.Set<String> SAID_UNCONFINED = new java.util.HashSet<>();

    /** Says once in a session which confinement the model reader runs without. */
    static synchronized void unconfined(String what) {
        if (SAID_UNCONFINED.add(what)) System.err.println("note: the model reader runs without " + what);
    }

    /** The signals of a process's own fault: SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS. */
    static final java.util.Set<Integer> CRASHES = java.util.Set.of(4, 5, 6, 7, 8, 11, 31);

    static String signalName(int number) {
        String[] names = {"", "SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE", "SIGKILL",
                          "SIGUSR1", "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT", "SIGCHLD",
                          "SIGCONT", "SIGSTOP", "SIGTSTP", "SIGTTIN", "SIGTTOU", "SIGURG", "SIGXCPU", "SIGXFSZ",
                          "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO", "SIGPWR", "SIGSYS"};
        return number < names.length ? names[number] : "signal " + number;
    }

    /** The last {@link #KEPT} bytes of a stream, read on a thread of its own until it ends. */
    static final class OutputTail {
        static final int KEPT = 8192;
        private final byte[] ring = new byte[KEPT];
        private long total;
        private final Thread reader;

        OutputTail(java.io.InputStream in) {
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

    /**
     * Saves the edited scene as plain OpenSceneGraph nodes, in the format of the file's name;
     * never over an opened model, nor over any file but the target, unless {@code overwrite}.
     * Null on success, else why not.
     */
    String save(File target) {
        return save(FileName.of(target));
    }

    String save(FileName target) {
        byte[] name = target.name();
        if (name.length == 0) return target + ": names a folder, not a file";
        long[] opened = new long[2 * models.size()];
        for (int i = 0; i < models.size(); ++i) {
            long[] id = models.get(i).identity();
            if (id != null) System.arraycopy(id, 0, opened, 2 * i, 2);
        }
        // What is on the screen: the manager's manipulators now, as grouping and ungrouping left them.
        long[] selections = EditorHost.editedSelections(manager.getHandle());
        String helper = System.getProperty("vorla.editor.loader", "vorla_model_loader");
        byte[] why = EditorHost.save(selections, target.folder(), name, overwrite, opened, FileName.of(helper).bytes());
        for (long s : selections) EditorHost.unref(s);
        return why == null ? null : target + ": " + FileName.printable(why);
    }

    /** What a key does; unknown keys do nothing. */
    void act(int key) {
        for (String[] d : DRAGGERS) {
            if (key == d[0].charAt(0)) {
                boolean changes = !selected.isEmpty() && !draggerType.equals(d[1]);
                draggerType = d[1];
                for (Manipulator m : selected) m.setDraggerType(draggerType);
                if (changes) edited("dragger type " + draggerType);
                else unedited();
                hudChanged = true;
            }
        }
        switch (key) {
            case 'g' -> {
                if (selected.size() > 1) {
                    groupSelected();
                    edited("group");
                }
            }
            case 'u' -> {
                int before = manipulators.size();
                ungroupSelected();
                if (manipulators.size() != before) edited("ungroup");
            }
            case 'z' | EditorHost.CTRL -> undo();
            case 'y' | EditorHost.CTRL, 'z' | EditorHost.CTRL | EditorHost.SHIFT -> redo();
            case 'h' -> { active = !active; handler.setActive(active); hudChanged = true; }
            case 's' -> {
                String why = save(saveTarget);
                lastSave = why == null ? "saved " + saveTarget : "not saved: " + why;
                if (why != null) System.err.println(lastSave);
                hudChanged = true;
            }
            case 27 -> quit = true;
            default -> { }
        }
    }

    /** One frame: the HUD's lines (new strings only when something changed), then the keys. */
    boolean frame() {
        ExitGate.pass();
        if (hudChanged) {
            hud[0] = "dragger: " + draggerType + (models.isEmpty() ? "" : "   " + modelLine()) +
                     (lastSave.isEmpty() ? "" : "   " + lastSave) + (lastUndo.isEmpty() ? "" : "   " + lastUndo);
            hud[1] = "selected: " + selectionLine() + "   (" + manipulators.size() + (manipulators.size() == 1 ? " part)" : " parts)");
            hud[2] = "handler: " + (active ? "on, drag a shape with the left button" : "off, drags do nothing");
            hudChanged = false;
        }
        boolean open = EditorHost.frame(editor, hud);
        int n = EditorHost.takeKeys(editor, keys);
        for (int i = 0; i < n; ++i) act(keys[i]);
        if (EditorHost.takeReleases(editor) > 0 && !selected.isEmpty()) noticeDrags();
        int[] clicks = EditorHost.takeClicks(editor, handles());
        for (int i = 0; i + 1 < clicks.length; i += 2) clicked(clicks[i], clicks[i + 1] != 0);
        return open && !quit;
    }

    /** The edited parts' manipulators as handles, in their order (kept until they change). */
    private long[] handles() {
        if (handlesChanged) {
            handles = new long[manipulators.size()];
            for (int i = 0; i < handles.length; ++i) handles[i] = manipulators.get(i).getHandle();
            handlesChanged = false;
        }
        return handles;
    }

    String selectionLine() {
        if (selected.isEmpty()) return "nothing (click a part; Shift-click adds)";
        if (selected.size() == 1) return nameOf(selected.iterator().next());
        return selected.size() + " parts";
    }

    String modelLine() {
        StringBuilder line = new StringBuilder();
        for (Model m : models) line.append(line.length() == 0 ? "" : ", ").append(m.name()).append(" (")
                .append(m.parts().length).append(m.parts().length == 1 ? " part)" : " parts)");
        return line.toString();
    }

    void close() {
        EditorHost.close(editor);
        for (Model m : models) EditorHost.unref(m.root());
    }

    // Scripted sessions.

    /** One step of a scripted session: its caption and picture. */
    record Step(String caption, File picture) {}

    private final List<Step> steps = new ArrayList<>();
    private File dir;
    private java.util.function.Consumer<Step> afterStep = step -> { };

    double[] centreOf(int shape) {
        Shape s = SHAPES[shape];
        return EditorHost.windowPoint(editor, s.x, s.y, s.z);
    }

    /** The window pixel of a manipulator's part, where it is now. */
    double[] centreOfPart(int manipulator) {
        long selection = manipulators.get(manipulator).getSelection();
        double[] b = EditorHost.worldBound(selection);
        EditorHost.unref(selection);
        return EditorHost.windowPoint(editor, b[0], b[1], b[2]);
    }

    /** The first part that has something to drag (a light or an empty group has no bound). */
    int firstPartWithGeometry() {
        for (int i = 0; i < manipulators.size(); ++i) {
            long selection = manipulators.get(i).getSelection();
            double radius = EditorHost.worldBound(selection)[3];
            EditorHost.unref(selection);
            if (radius > 0) return i;
        }
        return 0;
    }

    /** The part that the scripted session over models dragged, once it has. */
    int draggedPart = -1;

    /**
     * The scripted drag over models, aimed at the first part with geometry: from a pixel over it
     * where a press takes its dragger, else one where a press takes the dragger of a part in
     * front of it (whose part then moves); at its centre when no pixel takes any.
     */
    void dragTheFirstPart(double dx, double dy) {
        draggedPart = firstPartWithGeometry();
        select(List.of(manipulators.get(draggedPart)));
        frame();
        draggedPart = dragPart(draggedPart, dx, dy);
    }

    /** Where a click picks that part, as a person aims at what they see of it. */
    double[] pickPointOf(int part) {
        double[] at = EditorHost.pickPoint(editor, part, handles());
        return at != null ? at : centreOfPart(part);
    }

    /**
     * A drag from a part's dragger (where a press takes it), by (dx, dy) window pixels; returns
     * the part whose dragger the press took (the part itself when none did: it drags from its
     * centre).
     */
    int dragPart(int part, double dx, double dy) {
        long[] selections = new long[manipulators.size()];
        for (int i = 0; i < selections.length; ++i) selections[i] = manipulators.get(i).getSelection();
        double[] grab = EditorHost.grabPoint(editor, selections[part], selections);
        for (long selection : selections) EditorHost.unref(selection);
        drag(grab != null ? grab : centreOfPart(part), dx, dy);
        return grab != null ? (int) grab[2] : part;
    }

    /** The scripted session over opened models: a drag aimed at the first part. */
    List<Step> runModelScript(File dir, java.util.function.Consumer<Step> afterStep) throws IOException {
        this.dir = dir;
        this.afterStep = afterStep;
        dir.mkdirs();
        frame();
        frame();
        snap("start: " + modelLine());
        press('3');
        dragTheFirstPart(120, 0);
        snap("dragged the first part");
        return steps;
    }

    /** A left click at a window pixel (y from the top), Shift held or not; the HUD shows what it picked. */
    void click(double[] at, boolean shift) {
        EditorHost.modifiers(editor, false, shift);
        EditorHost.pointer(editor, EditorHost.MOVE, (float) at[0], (float) at[1]);
        frame();
        EditorHost.pointer(editor, EditorHost.PUSH, (float) at[0], (float) at[1]);
        EditorHost.pointer(editor, EditorHost.RELEASE, (float) at[0], (float) at[1]);
        frame();  // the click arrives
        EditorHost.modifiers(editor, false, false);
        frame();  // the HUD shows what it picked
    }

    /** A key pressed with Ctrl (and Shift) held, as the window delivers it. */
    void pressWith(boolean ctrl, boolean shift, int key) {
        EditorHost.modifiers(editor, ctrl, shift);
        EditorHost.key(editor, key);
        frame();
        EditorHost.modifiers(editor, false, false);
        frame();
    }

    void press(int key) {
        EditorHost.key(editor, key);
        frame();  // the key arrives
        frame();  // the HUD shows what it did
    }

    /** A left-button drag from a window pixel, by (dx, dy), a frame per event. */
    void drag(double[] from, double dx, double dy) {
        EditorHost.pointer(editor, EditorHost.MOVE, (float) from[0], (float) from[1]);
        frame();
        EditorHost.pointer(editor, EditorHost.PUSH, (float) from[0], (float) from[1]);
        frame();
        for (int i = 1; i <= 8; ++i) {
            EditorHost.pointer(editor, EditorHost.MOVE, (float) (from[0] + dx * i / 8), (float) (from[1] + dy * i / 8));
            frame();
        }
        EditorHost.pointer(editor, EditorHost.RELEASE, (float) (from[0] + dx), (float) (from[1] + dy));
        frame();
    }

    void snap(String caption) {
        // A caption names many models: the picture's name keeps its start, within any file system's limit.
        String slug = caption.replaceAll("[^A-Za-z0-9]+", "-").toLowerCase();
        File picture = new File(dir, String.format("%02d-%s.png", steps.size() + 1,
                                                   slug.substring(0, Math.min(slug.length(), 80))));
        if (!EditorHost.writeFrame(editor, FileName.of(picture).bytes())) throw new IllegalStateException("could not write " + picture);
        Step step = new Step(caption, picture);
        steps.add(step);
        afterStep.accept(step);
    }

    /** The scripted session: a PNG after each step (the contact sheet is writeContactSheet's). */
    List<Step> runScript(File dir) throws IOException {
        return runScript(dir, step -> { });
    }

    /** The same, calling back after each step (the tests look at the scene there). */
    List<Step> runScript(File dir, java.util.function.Consumer<Step> afterStep) throws IOException {
        this.dir = dir;
        this.afterStep = afterStep;
        dir.mkdirs();
        frame();
        snap("start: nothing selected, no draggers");
        click(centreOf(0), false);
        snap("click: the red box selected, its dragger on it alone");
        press('3');
        snap("key 3: a tab-box dragger on the red box");
        drag(centreOf(0), 140, 0);
        snap("dragged the red box to the right");
        press('2');
        snap("key 2: a trackball dragger");
        EditorHost.resize(editor, 1024, 640);
        snap("window resized to 1024x640");  // the first frame after the resize
        for (int shape = 1; shape < SHAPES.length; ++shape) click(centreOf(shape), true);
        snap("shift-clicks: all four shapes selected");
        press('g');
        snap("key g: the four shapes grouped");
        drag(centreOf(1), 160, 0);
        snap("one drag turns the group");
        press('h');
        drag(centreOf(1), -160, 0);
        snap("key h: handler off, a drag moves nothing");
        press('h');
        snap("key h: handler on again");
        return steps;
    }

    void writeContactSheet(File file) throws IOException {
        final int columns = 3, width = 420, captionHeight = 26;
        int rows = (steps.size() + columns - 1) / columns;
        List<BufferedImage> pictures = new ArrayList<>();
        int height = 0;
        for (Step s : steps) {
            BufferedImage p = ImageIO.read(s.picture());
            pictures.add(p);
            height = Math.max(height, p.getHeight() * width / p.getWidth());
        }
        BufferedImage sheet = new BufferedImage(columns * width, rows * (height + captionHeight), BufferedImage.TYPE_INT_RGB);
        Graphics2D g = sheet.createGraphics();
        g.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
        g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        g.setColor(Color.WHITE);
        g.fillRect(0, 0, sheet.getWidth(), sheet.getHeight());
        g.setFont(new Font(Font.SANS_SERIF, Font.PLAIN, 14));
        for (int i = 0; i < steps.size(); ++i) {
            int x = (i % columns) * width, y = (i / columns) * (height + captionHeight);
            BufferedImage p = pictures.get(i);
            g.drawImage(p, x, y, width, p.getHeight() * width / p.getWidth(), null);
            g.setColor(Color.BLACK);
            g.drawString((i + 1) + ". " + steps.get(i).caption(), x + 8, y + height + 18);
        }
        g.dispose();
        ImageIO.write(sheet, "png", file);
    }

    /** The stack of the editor's thread: as large as the one the model loader reads on. */
    static final long STACK = 512L << 20;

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
        File script = null;
        Path play = null;
        FileName saveTo = null;
        boolean overwrite = false;
        int copies = 1;
        long frameLimit = Long.MAX_VALUE;
        List<FileName> files = new ArrayList<>();
        boolean options = true;
        for (int i = 0; i < args.length; ++i) {
            if (!options || !args[i].startsWith("--")) files.add(raw[i]);
            else if (args[i].equals("--")) options = false;
            else if (args[i].equals("--script") && i + 1 < args.length) script = new File(args[++i]);
            else if (args[i].equals("--play") && i + 1 < args.length) play = Path.of(args[++i]);
            else if (args[i].equals("--save") && i + 1 < args.length) saveTo = raw[++i];
            else if (args[i].equals("--overwrite")) overwrite = true;
            else if (args[i].equals("--copies") && i + 1 < args.length) copies = Math.max(1, Integer.parseInt(args[++i]));
            else if (args[i].equals("--frames") && i + 1 < args.length) frameLimit = Long.parseLong(args[++i]);
            else {
                System.err.println("usage: run-editor [--script DIR | --play FILE] [--save FILE] [--overwrite] [--copies N] [--frames N] [--] [MODEL...]");
                ExitGate.exit(2);
            }
        }
        List<Playback.Event> events = null;
        if (play != null) {
            try {
                events = Playback.read(play);
            } catch (Playback.BadLine | IOException bad) {
                System.err.println("cannot play " + bad.getMessage());
                ExitGate.exit(2);
            }
        }
        // The first models' loaders start now, and the window opens and draws while they read;
        // a few at a time, each the next as one ends (a loader may take gigabytes). They are
        // started on this thread, which outlives them: a loader dies with the thread that started it.
        List<Loading> loading = new ArrayList<>();
        for (int i = 0; i < Math.min(LOADERS_AT_ONCE, files.size()); ++i) loading.add(Loading.start(files.get(i)));
        if (script != null || play != null) System.setProperty("java.awt.headless", "true");
        Editor e = null;
        IllegalStateException noWindow = null;
        if (!files.isEmpty()) {
            try {
                e = opening(800, 600, copies, files);
            } catch (IllegalStateException x) {
                noWindow = x;
            }
        }
        List<Model> models = new ArrayList<>();
        List<String> problems = new ArrayList<>();
        for (int i = 0; i < files.size(); ++i) {
            Model m = loading.get(i).finish(problems);
            if (m != null) models.add(m);
            if (i + LOADERS_AT_ONCE < files.size()) loading.add(Loading.start(files.get(i + LOADERS_AT_ONCE)));
        }
        for (String p : problems) System.err.println("cannot open " + p);
        if (!files.isEmpty() && models.isEmpty()) {
            if (e != null) e.close();
            System.err.println("no model could be opened");
            ExitGate.exit(2);
        }
        if (noWindow != null) throw noWindow;
        if (e == null) e = new Editor(800, 600, copies, models);
        else e.addModels(models);
        e.overwrite = overwrite;
        if (saveTo != null) e.saveTarget = saveTo;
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
            if (why == null && saveTo != null) why = e.save(saveTo);
            e.close();
            finish("played " + events.size() + " events of " + play, why, saveTo);
            return;
        }
        if (script != null) {
            List<Step> steps = models.isEmpty() ? e.runScript(script) : e.runModelScript(script, step -> { });
            e.writeContactSheet(new File(script, "contact-sheet.png"));
            String why = saveTo == null ? null : e.save(saveTo);
            e.close();
            finish("scripted session: " + steps.size() + " steps, pictures and contact-sheet.png in " + script, why, saveTo);
            return;
        }
        System.out.println(KEYS);
        long frames = 0, start = System.nanoTime();
        while (frames < frameLimit && e.frame()) {
            // A run with a frame limit is a measurement: it says when the model was first drawn.
            if (++frames == 1 && frameLimit != Long.MAX_VALUE) {
                java.time.Instant drawn = java.time.Instant.now();
                System.out.printf("first frame drawn at %d.%09d s (since 1970)%n", drawn.getEpochSecond(), drawn.getNano());
            }
        }
        double seconds = (System.nanoTime() - start) / 1e9;
        e.close();
        System.out.printf("%d frames in %.1f s: %.0f frames per second%n", frames, seconds, frames / seconds);
    }
}

package dravon.kelm.libvorla.bench;

import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;
import dravon.kelm.libvorla.manipulator.ManipulatorHandler;
import java.util.ArrayList;
import java.util.List;

/**
 * The floor, each library call alone, and every one of the bridge's 21
 * natives through our Java classes and the stand-in library. The objects are
 * set up so that repeated calls find the same state: additions of what is
 * already there, removals of what is not, dragger names the stand-in does not
 * know (its own dragger building would swamp the call).
 */
final class JniBenchmarks {
    /** The strings of every operation that takes or gives one. */
    static final String[][] STRINGS = {
        {"8 ASCII", "Bench-08"},
        {"64 ASCII", "Bench-" + "x".repeat(58)},
        {"1024 ASCII", "Bench-" + "y".repeat(1018)},
        {"non-ASCII", "Dragger \u00e9\u00e8 \u65e5\u672c \uD83D\uDE00\uD83C\uDF0D"},
    };

    interface Loop {
        long run(int n);
    }

    static Harness.Bench bench(String operation, String variant, String peer, String floor, Loop loop) {
        return new Harness.Bench(operation, variant, peer, floor) {
            @Override
            long loop(int n) { return loop.run(n); }
        };
    }

    static String floorOf(String operation) {
        switch (operation) {
            case "EditionManager.changeDragger":
            case "Manipulator.setDraggerType":
            case "Manipulator.create":
                return "(long, String)";
            case "ManipulatorHandler.create":
                return "()";
            default:
                return "(long)";
        }
    }

    // The objects of the benchmarks, made once.
    final long scene = Floor.newGroup();
    final long otherScene = Floor.newGroup();
    final long node = Floor.newGroup();
    final long absent = Floor.newGroup();
    final EditionManager manager = new EditionManager(scene);            // two edited manipulators
    final EditionManager sceneSwitcher = new EditionManager(scene);
    final EditionManager single = new EditionManager(scene);             // one edited manipulator
    final EditionManager empty = new EditionManager(0);
    final Manipulator manipulator = new Manipulator("bench");            // holds node
    final Manipulator[] typed = new Manipulator[STRINGS.length];         // a type of each string
    final ManipulatorHandler handler = new ManipulatorHandler();
    final long thirdEditedGroup;                                          // edited by manager, added again

    JniBenchmarks() {
        for (int i = 0; i < 2; ++i) {
            Manipulator edited = new Manipulator("bench");
            edited.addNode(Floor.newGroup());
            manager.addNode(edited);
        }
        Manipulator alone = new Manipulator("bench");
        alone.addNode(Floor.newGroup());
        single.addNode(alone);
        manipulator.addNode(node);
        for (int i = 0; i < STRINGS.length; ++i) typed[i] = new Manipulator(STRINGS[i][1]);
        Manipulator third = new Manipulator("bench");
        manager.addNode(third);
        thirdEditedGroup = third.getHandle();
    }

    /** A benchmark of the library call alone, timed in C++. */
    static Harness.Bench library(String operation, String variant, long target, long node, String text) {
        return library(operation, variant, target, node, 0, text);
    }

    static Harness.Bench library(String operation, String variant, long target, long node, long other, String text) {
        return new Harness.Bench(operation, variant, "library", "") {
            @Override
            long loop(int n) { return 0; }

            @Override
            long nanos(int n) { return Floor.libraryCall(operation, target, node, other, text, n); }
        };
    }

    List<Harness.Bench> floors() {
        List<Harness.Bench> b = new ArrayList<>();
        b.add(bench("floor", "", "floor", "()", n -> { for (int i = 0; i < n; ++i) Floor.none(); return 0; }));
        b.add(bench("floor", "", "floor", "(long)", n -> {
            for (int i = 0; i < n; ++i) Floor.handle(i);
            return 0;
        }));
        b.add(bench("floor", "", "floor", "(long, String)", n -> {
            String text = STRINGS[0][1];
            for (int i = 0; i < n; ++i) Floor.handleAndString(i, text);
            return 0;
        }));
        return b;
    }

    List<Harness.Bench> all() {
        List<Harness.Bench> b = new ArrayList<>();
        final EditionManager m = manager;
        final Manipulator p = manipulator;
        final long mh = m.getHandle(), ph = p.getHandle();

        b.add(new Harness.Creating("EditionManager.create", "", "jni", floorOf("EditionManager.create")) {
            @Override
            long create() { return new EditionManager(0).getHandle(); }
        });
        b.add(library("EditionManager.create", "", 0, 0, ""));
        b.add(bench("EditionManager.getScene", "", "jni", "(long)", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += m.getScene();
            return s;
        }));
        b.add(library("EditionManager.getScene", "", mh, 0, ""));
        final EditionManager sw = sceneSwitcher;
        final long[] scenes = {scene, otherScene};
        b.add(bench("EditionManager.setScene", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) sw.setScene(scenes[i & 1]);
            return 0;
        }));
        b.add(library("EditionManager.setScene", "", sw.getHandle(), scene, otherScene, ""));
        final long editedGroup = thirdEditedGroup;
        b.add(bench("EditionManager.addNode", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) m.addNode(editedGroup);
            return 0;
        }));
        b.add(library("EditionManager.addNode", "", mh, editedGroup, ""));
        b.add(bench("EditionManager.removeNode", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) m.removeNode(absent);
            return 0;
        }));
        b.add(library("EditionManager.removeNode", "", mh, absent, ""));
        final EditionManager e = empty;
        b.add(bench("EditionManager.removeAllNodes", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) e.removeAllNodes();
            return 0;
        }));
        b.add(library("EditionManager.removeAllNodes", "", e.getHandle(), 0, ""));
        final EditionManager one = single;
        b.add(bench("EditionManager.group", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) one.group();
            return 0;
        }));
        b.add(library("EditionManager.group", "", one.getHandle(), 0, ""));
        b.add(bench("EditionManager.ungroup", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) one.ungroup();
            return 0;
        }));
        b.add(library("EditionManager.ungroup", "", one.getHandle(), 0, ""));
        b.add(bench("EditionManager.getNumChildren", "", "jni", "(long)", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += m.getNumChildren();
            return s;
        }));
        b.add(library("EditionManager.getNumChildren", "", mh, 0, ""));

        b.add(bench("Manipulator.addNode", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) p.addNode(node);
            return 0;
        }));
        b.add(library("Manipulator.addNode", "", ph, node, ""));
        b.add(bench("Manipulator.removeNode", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) p.removeNode(absent);
            return 0;
        }));
        b.add(library("Manipulator.removeNode", "", ph, absent, ""));
        b.add(bench("Manipulator.removeNodeAtPosition", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) p.removeNodeAtPosition(-1);
            return 0;
        }));
        b.add(library("Manipulator.removeNodeAtPosition", "", ph, 0, ""));
        b.add(bench("Manipulator.setChild", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) p.setChild(0, node);
            return 0;
        }));
        b.add(library("Manipulator.setChild", "", ph, node, ""));
        b.add(bench("Manipulator.getNumChildren", "", "jni", "(long)", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += p.getNumChildren();
            return s;
        }));
        b.add(library("Manipulator.getNumChildren", "", ph, 0, ""));
        final long selection = p.getSelection();  // one reference for the benchmarks to hold
        b.add(new Harness.Selections("jni", "(long)", selection) {
            @Override
            long take() { return p.getSelection(); }
        });
        b.add(library("Manipulator.getSelection", "", ph, 0, ""));

        for (int v = 0; v < STRINGS.length; ++v) {
            final String variant = STRINGS[v][0];
            final String text = STRINGS[v][1];
            b.add(bench("EditionManager.changeDragger", variant, "jni", "(long, String)", n -> {
                for (int i = 0; i < n; ++i) m.changeDragger(text);
                return 0;
            }));
            b.add(library("EditionManager.changeDragger", variant, mh, 0, text));
            b.add(new Harness.Creating("Manipulator.create", variant, "jni", floorOf("Manipulator.create")) {
                @Override
                long create() { return new Manipulator(text).getHandle(); }
            });
            b.add(library("Manipulator.create", variant, 0, 0, text));
            b.add(bench("Manipulator.setDraggerType", variant, "jni", "(long, String)", n -> {
                for (int i = 0; i < n; ++i) p.setDraggerType(text);
                return 0;
            }));
            b.add(library("Manipulator.setDraggerType", variant, ph, 0, text));
            final Manipulator t = typed[v];
            b.add(bench("Manipulator.getDraggerType", variant, "jni", "(long)", n -> {
                long s = 0;
                for (int i = 0; i < n; ++i) s += t.getDraggerType().length();
                return s;
            }));
            b.add(library("Manipulator.getDraggerType", variant, t.getHandle(), 0, ""));
        }

        final ManipulatorHandler h = handler;
        b.add(new Harness.Creating("ManipulatorHandler.create", "", "jni", floorOf("ManipulatorHandler.create")) {
            @Override
            long create() { return new ManipulatorHandler().getHandle(); }

            @Override
            void release(long handle) { Floor.unrefHandler(handle); }
        });
        b.add(library("ManipulatorHandler.create", "", 0, 0, ""));
        b.add(bench("ManipulatorHandler.setActive", "", "jni", "(long)", n -> {
            for (int i = 0; i < n; ++i) h.setActive(true);
            return 0;
        }));
        b.add(library("ManipulatorHandler.setActive", "", h.getHandle(), 0, ""));
        return b;
    }

    /** Proves each call right before anything is timed. */
    void selfCheck() {
        Manipulator made = new Manipulator("bench");
        Harness.check(Floor.referenceCount(made.getHandle()) == 1, "a new manipulator holds one reference");
        Harness.check(Floor.referenceCount(new EditionManager(0).getHandle()) == 1, "a new manager holds one reference");
        Harness.check(Floor.handlerReferenceCount(new ManipulatorHandler().getHandle()) == 1,
                      "a new handler holds one reference");
        int before = Floor.referenceCount(made.getSelection());
        Harness.check(Floor.referenceCount(made.getSelection()) == before + 1, "each selection hands out one");
        Floor.unref(made.getSelection(), 3);
        for (String[] s : STRINGS) {
            made.setDraggerType(s[1]);
            Harness.check(s[1].equals(made.getDraggerType()), "the " + s[0] + " string round-trips");
            Harness.check(made.getNumChildren() == 1, "an unknown type gives no dragger: " + s[0]);
        }
        Harness.check(manager.getNumChildren() == 4, "the manager's scene and three edited groups");
    }
}

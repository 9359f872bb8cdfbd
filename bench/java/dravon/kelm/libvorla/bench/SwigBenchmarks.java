package dravon.kelm.libvorla.bench;

import dravon.kelm.libvorla.bench.swig.EditionManager;
import dravon.kelm.libvorla.bench.swig.Group;
import dravon.kelm.libvorla.bench.swig.Manipulator;
import dravon.kelm.libvorla.bench.swig.ManipulatorHandler;
import dravon.kelm.libvorla.bench.swig.Node;
import java.util.ArrayList;
import java.util.List;

/**
 * The same operations through a SWIG-generated binding of the stand-in, on
 * the very objects our benchmarks use (SWIG proxies over their addresses), so
 * that the library does the same work under both.
 */
final class SwigBenchmarks implements Peer {
    private final JniBenchmarks ours;

    public SwigBenchmarks(JniBenchmarks ours) {
        this.ours = ours;
    }

    private static Harness.Bench bench(String operation, String variant, JniBenchmarks.Loop loop) {
        return JniBenchmarks.bench(operation, variant, "swig", "", loop);
    }

    @Override
    public void selfCheck() {
        Manipulator made = Manipulator.create("bench");
        long handle = Manipulator.getCPtr(made);
        Harness.check(Floor.referenceCount(handle) == 1, "SWIG: a new manipulator holds one reference");
        for (String[] s : JniBenchmarks.STRINGS) {
            made.setDraggerType(s[1]);
            Harness.check(s[1].equals(made.getDraggerType()), "SWIG: the " + s[0] + " string round-trips");
            Harness.check(made.getNumChildren() == 1, "SWIG: an unknown type gives no dragger");
        }
        Floor.unref(handle, 1);
    }

    @Override
    public List<Harness.Bench> benches() {
        List<Harness.Bench> b = new ArrayList<>();
        final EditionManager m = new EditionManager(ours.manager.getHandle(), false);
        final EditionManager sw = new EditionManager(ours.sceneSwitcher.getHandle(), false);
        final EditionManager one = new EditionManager(ours.single.getHandle(), false);
        final EditionManager e = new EditionManager(ours.empty.getHandle(), false);
        final Manipulator p = new Manipulator(ours.manipulator.getHandle(), false);
        final ManipulatorHandler h = new ManipulatorHandler(ours.handler.getHandle(), false);
        final Node[] scenes = {new Node(ours.scene, false), new Node(ours.otherScene, false)};
        final Node node = new Node(ours.node, false);
        final Node absent = new Node(ours.absent, false);
        final Group edited = new Group(ours.thirdEditedGroup, false);

        b.add(new Harness.Creating("EditionManager.create", "", "swig", "") {
            @Override
            long create() { return EditionManager.getCPtr(EditionManager.create(null)); }
        });
        b.add(bench("EditionManager.getScene", "", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += Node.getCPtr(m.getScene());
            return s;
        }));
        b.add(bench("EditionManager.setScene", "", n -> {
            for (int i = 0; i < n; ++i) sw.setScene(scenes[i & 1]);
            return 0;
        }));
        b.add(bench("EditionManager.addNode", "", n -> {
            for (int i = 0; i < n; ++i) m.addNode(edited);
            return 0;
        }));
        b.add(bench("EditionManager.removeNode", "", n -> {
            for (int i = 0; i < n; ++i) m.removeNode(absent);
            return 0;
        }));
        b.add(bench("EditionManager.removeAllNodes", "", n -> {
            for (int i = 0; i < n; ++i) e.removeAllNodes();
            return 0;
        }));
        b.add(bench("EditionManager.group", "", n -> {
            for (int i = 0; i < n; ++i) one.group();
            return 0;
        }));
        b.add(bench("EditionManager.ungroup", "", n -> {
            for (int i = 0; i < n; ++i) one.ungroup();
            return 0;
        }));
        b.add(bench("EditionManager.getNumChildren", "", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += m.getNumChildren();
            return s;
        }));
        b.add(bench("Manipulator.addNode", "", n -> {
            for (int i = 0; i < n; ++i) p.addNode(node);
            return 0;
        }));
        b.add(bench("Manipulator.removeNode", "", n -> {
            for (int i = 0; i < n; ++i) p.removeNode(absent);
            return 0;
        }));
        b.add(bench("Manipulator.removeNodeAtPosition", "", n -> {
            for (int i = 0; i < n; ++i) p.removeNodeAtPosition(-1);
            return 0;
        }));
        b.add(bench("Manipulator.setChild", "", n -> {
            for (int i = 0; i < n; ++i) p.setChild(0, node);
            return 0;
        }));
        b.add(bench("Manipulator.getNumChildren", "", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += p.getNumChildren();
            return s;
        }));
        b.add(new Harness.Selections("swig", "", ours.manipulator.getSelection()) {
            @Override
            long take() { return Group.getCPtr(p.takeSelection()); }
        });
        for (int v = 0; v < JniBenchmarks.STRINGS.length; ++v) {
            final String variant = JniBenchmarks.STRINGS[v][0];
            final String text = JniBenchmarks.STRINGS[v][1];
            b.add(bench("EditionManager.changeDragger", variant, n -> {
                for (int i = 0; i < n; ++i) m.changeDragger(text);
                return 0;
            }));
            b.add(new Harness.Creating("Manipulator.create", variant, "swig", "") {
                @Override
                long create() { return Manipulator.getCPtr(Manipulator.create(text)); }
            });
            b.add(bench("Manipulator.setDraggerType", variant, n -> {
                for (int i = 0; i < n; ++i) p.setDraggerType(text);
                return 0;
            }));
            final Manipulator t = new Manipulator(ours.typed[v].getHandle(), false);
            b.add(bench("Manipulator.getDraggerType", variant, n -> {
                long s = 0;
                for (int i = 0; i < n; ++i) s += t.getDraggerType().length();
                return s;
            }));
        }
        b.add(new Harness.Creating("ManipulatorHandler.create", "", "swig", "") {
            @Override
            long create() { return ManipulatorHandler.getCPtr(ManipulatorHandler.create()); }

            @Override
            void release(long handle) { Floor.unrefHandler(handle); }
        });
        b.add(bench("ManipulatorHandler.setActive", "", n -> {
            for (int i = 0; i < n; ++i) h.setActive(true);
            return 0;
        }));
        return b;
    }
}

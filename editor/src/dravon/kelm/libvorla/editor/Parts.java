package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The scene and its parts: every part under a {@link Manipulator} of its own, edited by one
 * {@link EditionManager} over the scene; each named as the HUD shows it.
 */
final class Parts {
    /** The scene group: the ground and the editor's shapes, or nothing when models are edited. */
    final long scene;
    final EditionManager manager;
    /** The edited parts, each a manipulator, in the order the user sees them. */
    final List<Manipulator> manipulators = new ArrayList<>();
    /** The nodes each manipulator holds, as the editor put them there. */
    final Map<Manipulator, List<Long>> nodesOf = new HashMap<>();
    /** A part's name as the HUD shows it, by node: its own name, else "part N" in the models' order. */
    final Map<Long, String> partNames = new HashMap<>();
    private int modelParts;
    private long[] handles = new long[0];
    private boolean handlesChanged = true;

    Parts() {
        scene = HostNodes.createGroup();
        manager = new EditionManager(scene);
    }

    /** A part under a manipulator of its own, named so, with no dragger until it is selected. */
    void add(long part, String name) {
        partNames.put(part, name);
        Manipulator m = new Manipulator("");
        m.addNode(part);
        manager.addNode(m);
        manipulators.add(m);
        nodesOf.put(m, new ArrayList<>(List.of(part)));
        handlesChanged = true;
    }

    /** A model's top-level parts, each named by its node, else "part N" counted over all models. */
    void add(Model model) {
        for (long part : model.parts()) {
            String name = new String(HostNodes.nodeName(part), StandardCharsets.UTF_8);
            ++modelParts;
            add(part, name.isEmpty() ? "part " + modelParts : name);
        }
    }

    /** The name the HUD shows for an edited part: its node's, or how many nodes it groups. */
    String nameOf(Manipulator m) {
        List<Long> nodes = nodesOf.get(m);
        return nodes.size() == 1 ? partNames.getOrDefault(nodes.get(0), "a part") : "a group of " + nodes.size();
    }

    /** The first edited part of that name, else the first group holding a node of that name; or -1. */
    int named(String name) {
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

    /**
     * Takes a manipulator out of the scene, its dragger off and its nodes out of it first. It is
     * kept, with its nodes and references, for an undo or redo to bring back.
     */
    void detach(Manipulator m) {
        m.setDraggerType("");
        for (int i = nodesOf.get(m).size() - 1; i >= 0; --i) m.removeNodeAtPosition(i);
        manager.removeNode(m);
        handlesChanged = true;
    }

    /** Puts a kept manipulator back in the scene with its nodes. */
    void attach(Manipulator m) {
        for (long node : nodesOf.get(m)) m.addNode(node);
        manager.addNode(m);
        handlesChanged = true;
    }

    /** The edited parts changed order or membership: the handles are taken again. */
    void reordered() {
        handlesChanged = true;
    }

    /** A part's move, 16 numbers. */
    static double[] matrixOf(Manipulator m) {
        long selection = m.getSelection();
        double[] matrix = HostNodes.matrix(selection);
        HostNodes.unref(selection);
        return matrix;
    }

    static void setMatrix(Manipulator m, double[] matrix) {
        long selection = m.getSelection();
        HostNodes.setMatrix(selection, matrix);
        HostNodes.unref(selection);
    }

    /** Where a part is in world space: centre x, y, z and radius (0 when it draws nothing). */
    double[] worldBound(int part) {
        long selection = manipulators.get(part).getSelection();
        double[] b = HostNodes.worldBound(selection);
        HostNodes.unref(selection);
        return b;
    }

    /** The sphere around every part, where the manipulators have put them. */
    double[] bound() {
        double[] min = {Double.MAX_VALUE, Double.MAX_VALUE, Double.MAX_VALUE};
        double[] max = {-Double.MAX_VALUE, -Double.MAX_VALUE, -Double.MAX_VALUE};
        for (int part = 0; part < manipulators.size(); ++part) {
            double[] b = worldBound(part);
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

    /** The first part that has something to drag (a light or an empty group has no bound). */
    int firstWithGeometry() {
        for (int i = 0; i < manipulators.size(); ++i) {
            if (worldBound(i)[3] > 0) return i;
        }
        return 0;
    }

    /** The edited parts' manipulators as handles, in their order (kept until they change). */
    long[] handles() {
        if (handlesChanged) {
            handles = new long[manipulators.size()];
            for (int i = 0; i < handles.length; ++i) handles[i] = manipulators.get(i).getHandle();
            handlesChanged = false;
        }
        return handles;
    }

    /** Each part's selection, one reference each, for the caller to give back. */
    long[] selections() {
        long[] selections = new long[manipulators.size()];
        for (int i = 0; i < selections.length; ++i) selections[i] = manipulators.get(i).getSelection();
        return selections;
    }
}

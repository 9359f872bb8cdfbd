package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.manipulator.Manipulator;
import java.util.ArrayList;
import java.util.Collection;
import java.util.HashSet;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/**
 * Editing the parts: the selection (only the selected parts carry a dragger), the dragger type
 * they carry, and grouping and ungrouping them.
 */
final class Editing {
    private final Parts parts;
    /** The selected parts, in the order the user sees them. */
    final LinkedHashSet<Manipulator> selected = new LinkedHashSet<>();
    /** The type of dragger the selected parts carry, and the next selected will. */
    String draggerType = "TranslateAxisDragger";

    Editing(Parts parts) {
        this.parts = parts;
    }

    /** Makes those parts the selection: they get the chosen dragger, the others none. */
    void select(Collection<Manipulator> next) {
        Set<Manipulator> wanted = new HashSet<>(next);
        for (Manipulator m : selected) {
            if (!wanted.contains(m)) m.setDraggerType("");
        }
        for (Manipulator m : parts.manipulators) {
            if (wanted.contains(m) && !selected.contains(m)) m.setDraggerType(draggerType);
        }
        selected.clear();
        for (Manipulator m : parts.manipulators) {
            if (wanted.contains(m)) selected.add(m);
        }
    }

    /** A click that picked that part (-1: empty space): it alone is selected, or with Shift, toggled. */
    void clicked(int part, boolean shift) {
        if (part < 0) {
            if (!shift) select(List.of());
            return;
        }
        Manipulator m = parts.manipulators.get(part);
        if (!shift) {
            select(List.of(m));
            return;
        }
        List<Manipulator> next = new ArrayList<>(selected);
        if (!next.remove(m)) next.add(m);
        select(next);
    }

    /** The dragger type for the selection and the next; whether a selected part changed with it. */
    boolean chooseType(String type) {
        boolean changes = !selected.isEmpty() && !draggerType.equals(type);
        draggerType = type;
        for (Manipulator m : selected) m.setDraggerType(draggerType);
        return changes;
    }

    /** A part out of the scene and out of the selection, kept for an undo. */
    void detach(Manipulator m) {
        parts.detach(m);
        selected.remove(m);
    }

    /** Groups the selected parts under one manipulator, each where it was moved to; whether it did. */
    boolean groupSelected() {
        List<Manipulator> grouped = new ArrayList<>(selected);
        if (grouped.size() < 2) return false;
        Manipulator merged = new Manipulator(draggerType);
        List<Long> nodes = new ArrayList<>();
        int at = parts.manipulators.indexOf(grouped.get(0));
        for (Manipulator m : grouped) {
            long selection = m.getSelection();
            for (long node : parts.nodesOf.get(m)) {
                // Its reference is the editor's: an undo and a redo may take the node out and back.
                long placed = HostNodes.placed(node, selection);
                if (placed != node) parts.partNames.put(placed, parts.partNames.get(node));
                merged.addNode(placed);
                nodes.add(placed);
            }
            HostNodes.unref(selection);
            detach(m);
        }
        parts.manager.addNode(merged);
        parts.manipulators.removeAll(new HashSet<>(grouped));
        parts.manipulators.add(Math.min(at, parts.manipulators.size()), merged);
        parts.nodesOf.put(merged, nodes);
        parts.reordered();
        selected.add(merged);
        return true;
    }

    /** Splits each selected group into a manipulator per node, each where the group had moved it; whether it did. */
    boolean ungroupSelected() {
        int before = parts.manipulators.size();
        for (Manipulator group : new ArrayList<>(selected)) {
            List<Long> nodes = parts.nodesOf.get(group);
            if (nodes.size() < 2) continue;
            long selection = group.getSelection();
            List<Manipulator> singles = new ArrayList<>();
            for (long node : nodes) {
                Manipulator single = new Manipulator("");
                long moved = single.getSelection();
                HostNodes.copyMatrix(selection, moved);
                HostNodes.unref(moved);
                single.addNode(node);
                single.setDraggerType(draggerType);
                parts.nodesOf.put(single, new ArrayList<>(List.of(node)));
                singles.add(single);
            }
            int at = parts.manipulators.indexOf(group);
            HostNodes.unref(selection);
            detach(group);
            for (Manipulator single : singles) parts.manager.addNode(single);
            parts.manipulators.remove(at);
            parts.manipulators.addAll(at, singles);
            parts.reordered();
            selected.addAll(singles);
        }
        return parts.manipulators.size() != before;
    }

    /** The selection as the HUD says it. */
    String line() {
        if (selected.isEmpty()) return "nothing (click a part; Shift-click adds)";
        if (selected.size() == 1) return parts.nameOf(selected.iterator().next());
        return selected.size() + " parts";
    }
}

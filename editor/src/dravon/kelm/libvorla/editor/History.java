package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.manipulator.Manipulator;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/** Undo and redo: each edit keeps the session as it was before and after it, the last {@link #KEPT}. */
final class History {
    /** A part as an edit left it: its manipulator, its nodes and its move. */
    record PartState(Manipulator manipulator, List<Long> nodes, double[] matrix) {}

    /** The session as an edit left it. */
    record SessionState(List<PartState> parts, List<Manipulator> selected, String draggerType) {}

    /** An edit: what it was, and the session before and after it. */
    record Edit(String what, SessionState before, SessionState after) {}

    /** How many edits can be undone. */
    static final int KEPT = 100;

    private final Parts parts;
    private final Editing editing;
    private final ArrayDeque<Edit> undos = new ArrayDeque<>();
    private final ArrayDeque<Edit> redos = new ArrayDeque<>();
    /** The session since the last edit, with the selection as it is now. */
    private SessionState now;
    /** What the last undo or redo did, for the HUD; empty after an edit. */
    String last = "";

    History(Parts parts, Editing editing) {
        this.parts = parts;
        this.editing = editing;
        now = snapshot();
    }

    private SessionState snapshot() {
        List<PartState> states = new ArrayList<>(parts.manipulators.size());
        for (Manipulator m : parts.manipulators) {
            states.add(new PartState(m, List.copyOf(parts.nodesOf.get(m)), Parts.matrixOf(m)));
        }
        return new SessionState(states, List.copyOf(editing.selected), editing.draggerType);
    }

    /** The parts changed with nothing to undo (models came in): the session starts from here. */
    void restart() {
        now = snapshot();
    }

    /** What changes no part (the selection, the type for the next) is kept as the session is now. */
    void unedited() {
        now = new SessionState(now.parts(), List.copyOf(editing.selected), editing.draggerType);
    }

    /** Records what has just been done, against the session as it was before. */
    void edited(String what) {
        SessionState after = snapshot();
        undos.push(new Edit(what, now, after));
        while (undos.size() > KEPT) undos.removeLast();
        redos.clear();
        now = after;
        last = "";
    }

    /** After a release of the button: a drag has ended when a selected part has moved since the last edit. */
    void noticeDrags() {
        for (PartState part : now.parts()) {
            if (editing.selected.contains(part.manipulator())
                && !Arrays.equals(part.matrix(), Parts.matrixOf(part.manipulator()))) {
                edited("drag of " + (editing.selected.size() == 1 ? parts.nameOf(part.manipulator())
                                                                  : editing.selected.size() + " parts"));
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
        ArrayDeque<Edit> from = back ? undos : redos, to = back ? redos : undos;
        Edit edit = from.poll();
        last = edit == null ? (back ? "nothing to undo" : "nothing to redo")
                            : (back ? "undone: " : "redone: ") + edit.what();
        if (edit != null) {
            restore(back ? edit.before() : edit.after());
            to.push(edit);
        }
    }

    /** Puts the session back as it was: its parts, each under its own manipulator as then, where they were. */
    private void restore(SessionState target) {
        Set<Manipulator> wanted = new HashSet<>();
        for (PartState part : target.parts()) wanted.add(part.manipulator());
        Set<Manipulator> shown = new HashSet<>(parts.manipulators);
        for (Manipulator m : parts.manipulators) {
            if (!wanted.contains(m)) editing.detach(m);
        }
        List<Manipulator> before = new ArrayList<>(editing.selected);
        parts.manipulators.clear();
        for (PartState part : target.parts()) {
            Manipulator m = part.manipulator();
            if (!shown.contains(m)) parts.attach(m);
            Parts.setMatrix(m, part.matrix());
            parts.manipulators.add(m);
        }
        parts.reordered();
        editing.draggerType = target.draggerType();
        for (Manipulator m : before) {
            if (wanted.contains(m)) m.setDraggerType("");
        }
        editing.selected.clear();
        for (Manipulator m : target.selected()) {
            m.setDraggerType(editing.draggerType);
            editing.selected.add(m);
        }
        now = target;
    }
}

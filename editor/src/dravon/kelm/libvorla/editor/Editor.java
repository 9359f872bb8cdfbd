package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.manipulator.Manipulator;
import dravon.kelm.libvorla.manipulator.ManipulatorHandler;
import java.util.ArrayList;
import java.util.Collection;
import java.util.List;

/**
 * An editing session in its window: the parts and their editing, the history, saving, and the
 * HUD that says what each key did. Every action a person takes, by key or click, is one method
 * here, which edits through the rooms and records the edit for undo.
 */
final class Editor {
    /** The window, a native handle. */
    final long window;
    final List<Model> models = new ArrayList<>();
    final Parts parts = new Parts();
    final Editing editing = new Editing(parts);
    final History history;
    final Saving saving = new Saving(parts, models);
    final ManipulatorHandler handler = new ManipulatorHandler();
    boolean active = true;
    boolean quit;
    /** The HUD's lines, as last drawn. */
    final String[] hud = new String[4];
    private final int[] keys = new int[64];
    private boolean hudChanged = true;

    /** The editor over its own shapes. */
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
        if (!modelsToCome) DemoScene.build(parts, copies);
        window = HostWindow.open(parts.manager.getHandle(), parts.scene, handler.getHandle(), width, height);
        if (window == 0) throw new IllegalStateException("no window could be opened: is DISPLAY set?");
        hud[3] = Keys.LINE;
        history = new History(parts, editing);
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
        HostWindow.frame(e.window, e.hud);
        return e;
    }

    /** Puts the parts of those models under manipulators of their own, named, and turns the view on them all. */
    void addModels(List<Model> opened) {
        if (opened.isEmpty()) return;
        for (Model model : opened) {
            models.add(model);
            parts.add(model);
        }
        history.restart();
        double[] all = parts.bound();
        HostWindow.homeOn(window, all[0], all[1], all[2], all[3]);
        hudChanged = true;
    }

    // What a person does.

    void select(Collection<Manipulator> next) {
        editing.select(next);
        history.unedited();
        hudChanged = true;
    }

    /** A click that picked that part (-1: empty space): it alone is selected, or with Shift, toggled. */
    void clicked(int part, boolean shift) {
        editing.clicked(part, shift);
        history.unedited();
        hudChanged = true;
    }

    /** The selection's dragger type, and the next selected part's. */
    void chooseType(String type) {
        if (editing.chooseType(type)) history.edited("dragger type " + type);
        else history.unedited();
        hudChanged = true;
    }

    void group() {
        if (editing.groupSelected()) history.edited("group");
        hudChanged = true;
    }

    void ungroup() {
        if (editing.ungroupSelected()) history.edited("ungroup");
        hudChanged = true;
    }

    void undo() {
        history.undo();
        hudChanged = true;
    }

    void redo() {
        history.redo();
        hudChanged = true;
    }

    /** The handler on or off: off, drags do nothing. */
    void switchHandler() {
        active = !active;
        handler.setActive(active);
        hudChanged = true;
    }

    /** Saves to the save target, and says how it went. */
    void saveToTarget() {
        saving.saveToTarget();
        hudChanged = true;
    }

    /** Saves to that file; null on success, else why not. */
    String save(FileName file) {
        return saving.save(file);
    }

    String save(java.io.File file) {
        return saving.save(FileName.of(file));
    }

    /** One frame: the HUD's lines (new strings only when something changed), then what the person did. */
    boolean frame() {
        ExitGate.pass();
        if (hudChanged) {
            hud[0] = "dragger: " + editing.draggerType + (models.isEmpty() ? "" : "   " + modelLine()) +
                     (saving.last.isEmpty() ? "" : "   " + saving.last) + (history.last.isEmpty() ? "" : "   " + history.last);
            int count = parts.manipulators.size();
            hud[1] = "selected: " + editing.line() + "   (" + count + (count == 1 ? " part)" : " parts)");
            hud[2] = "handler: " + (active ? "on, drag a shape with the left button" : "off, drags do nothing");
            hudChanged = false;
        }
        boolean open = HostWindow.frame(window, hud);
        int n = HostInput.takeKeys(window, keys);
        for (int i = 0; i < n; ++i) Keys.act(this, keys[i]);
        if (HostInput.takeReleases(window) > 0 && !editing.selected.isEmpty()) {
            history.noticeDrags();
            hudChanged = true;
        }
        int[] clicks = HostPicking.takeClicks(window, parts.handles());
        for (int i = 0; i + 1 < clicks.length; i += 2) clicked(clicks[i], clicks[i + 1] != 0);
        return open && !quit;
    }

    /** The models as the HUD names them, each with its count of parts. */
    String modelLine() {
        StringBuilder line = new StringBuilder();
        for (Model m : models) line.append(line.length() == 0 ? "" : ", ").append(m.name()).append(" (")
                .append(m.parts().length).append(m.parts().length == 1 ? " part)" : " parts)");
        return line.toString();
    }

    void close() {
        HostWindow.close(window);
        for (Model m : models) HostNodes.unref(m.root());
    }
}

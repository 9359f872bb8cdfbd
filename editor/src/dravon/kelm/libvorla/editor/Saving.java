package dravon.kelm.libvorla.editor;

import java.util.List;

/**
 * Saving the edited scene as plain OpenSceneGraph nodes, in the format of the file's name; never
 * over an opened model, nor over any file but the target, unless {@link #overwrite}.
 */
final class Saving {
    private final Parts parts;
    private final List<Model> models;
    /** Where the save key saves. */
    FileName target = FileName.of("edited.osgt");
    boolean overwrite;
    /** What the last save did, for the HUD. */
    String last = "";

    Saving(Parts parts, List<Model> models) {
        this.parts = parts;
        this.models = models;
    }

    /** Saves to that file; null on success, else why not. */
    String save(FileName file) {
        byte[] name = file.name();
        if (name.length == 0) return file + ": names a folder, not a file";
        long[] opened = new long[2 * models.size()];
        for (int i = 0; i < models.size(); ++i) {
            long[] id = models.get(i).identity();
            if (id != null) System.arraycopy(id, 0, opened, 2 * i, 2);
        }
        // What is on the screen: the manager's manipulators now, as grouping and ungrouping left them.
        long[] selections = HostNodes.editedSelections(parts.manager.getHandle());
        String helper = System.getProperty("vorla.editor.loader", "vorla_model_loader");
        byte[] why = HostSave.save(selections, file.folder(), name, overwrite, opened, FileName.of(helper).bytes());
        for (long s : selections) HostNodes.unref(s);
        return why == null ? null : file + ": " + FileName.printable(why);
    }

    /** Saves to the target, and says how it went on the HUD (and on standard error when it failed). */
    void saveToTarget() {
        String why = save(target);
        last = why == null ? "saved " + target : "not saved: " + why;
        if (why != null) System.err.println(last);
    }
}

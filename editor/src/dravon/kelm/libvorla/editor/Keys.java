package dravon.kelm.libvorla.editor;

/** What each key does, and the HUD's line that says so; keys not listed do nothing. */
final class Keys {
    private Keys() {}

    /** The keys that choose the selection's dragger type. */
    static final String[][] DRAGGERS = {
        {"1", "TranslateAxisDragger"}, {"2", "TrackballDragger"}, {"3", "TabBoxDragger"},
        {"4", "RotateSphereDragger"}, {"5", "ScaleAxisDragger"},
    };

    static final String LINE = "keys: 1 translate 2 trackball 3 tab-box 4 rotate 5 scale  g group u ungroup  Ctrl+Z undo Ctrl+Y redo  h handler  s save  Esc quit";

    static void act(Editor e, int key) {
        for (String[] d : DRAGGERS) {
            if (key == d[0].charAt(0)) e.chooseType(d[1]);
        }
        switch (key) {
            case 'g' -> e.group();
            case 'u' -> e.ungroup();
            case 'z' | HostInput.CTRL -> e.undo();
            case 'y' | HostInput.CTRL, 'z' | HostInput.CTRL | HostInput.SHIFT -> e.redo();
            case 'h' -> e.switchHandler();
            case 's' -> e.saveToTarget();
            case 27 -> e.quit = true;
            default -> { }
        }
    }
}

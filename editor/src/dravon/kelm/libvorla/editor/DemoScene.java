package dravon.kelm.libvorla.editor;

/** The editor's own scene, when no model is given: four shapes on a ground plane, copied on a grid. */
final class DemoScene {
    private DemoScene() {}

    /** A shape of the scene: its kind, place, size and colour. */
    record Shape(String name, int kind, double x, double y, double z, double size, float r, float g, float b) {}

    static final Shape[] SHAPES = {
        new Shape("red box", HostNodes.BOX, -3.5, 0, 0.8, 1.6f, 0.85f, 0.15f, 0.12f),
        new Shape("green sphere", HostNodes.SPHERE, 0, 0, 0.9, 1.8f, 0.2f, 0.75f, 0.25f),
        new Shape("blue cone", HostNodes.CONE, 3.5, 0, 0.6, 1.6f, 0.2f, 0.35f, 0.9f),
        new Shape("yellow box", HostNodes.BOX, 0, 3.5, 0.6, 1.2f, 0.9f, 0.8f, 0.15f),
    };

    /** The ground under the scene, and that many copies of the shapes, each a part. */
    static void build(Parts parts, int copies) {
        HostNodes.addChild(parts.scene, HostNodes.createShape(HostNodes.GROUND, 0, 0, 0, 14 + 4 * (copies - 1), 0.55f,
                                                              0.55f, 0.5f));
        for (int c = 0; c < copies; ++c) {
            for (Shape s : SHAPES) {
                parts.add(HostNodes.createShape(s.kind(), s.x() + 9 * (c % 4), s.y() + 9 * (c / 4), s.z(), s.size(), s.r(),
                                                s.g(), s.b()), s.name());
            }
        }
    }
}

/**
 * Editing OpenSceneGraph scenes from Java: the classes of
 * {@link dravon.kelm.libvorla.manipulator}, which call the native JNI bridge.
 * On the module path, grant it native access with
 * {@code --enable-native-access=dravon.kelm.libvorla.manipulator}.
 */
module dravon.kelm.libvorla.manipulator {
    exports dravon.kelm.libvorla.manipulator;
}

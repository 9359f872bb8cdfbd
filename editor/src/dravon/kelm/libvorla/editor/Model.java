package dravon.kelm.libvorla.editor;

/**
 * A model read from a file: its name as shown, its file, the file's device and inode (what tells
 * it from any other name of it), its root (one reference held) and its top-level parts.
 */
record Model(String name, FileName file, long[] identity, long root, long[] parts) {}

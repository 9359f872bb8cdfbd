/**
 * Editing OpenSceneGraph scenes from Java: {@link EditionManager},
 * {@link Manipulator} and {@link ManipulatorHandler}, whose methods call the
 * native JNI bridge {@code libjnivorlamanipulator.so}, which calls the
 * manipulator library {@code libvorlamanipulator.so.0}.
 *
 * <h2>Loading</h2>
 *
 * <p>The first use of any class loads the bridge, once:
 * <ul>
 * <li>from the system property {@code dravon.kelm.libvorla.library.path},
 *     when it is set: the bridge's directory, or the library file itself;</li>
 * <li>otherwise from {@code java.library.path};</li>
 * <li>then from the folders where Debian's packages put JNI libraries:
 *     {@code /usr/lib/<triplet>/jni} of the running machine (for example
 *     {@code /usr/lib/x86_64-linux-gnu/jni}, the triplet from
 *     {@code os.arch}), where the Debian package or a {@code /usr} install
 *     puts the bridge, then {@code /usr/lib/jni}. Debian's own JDKs search
 *     the first on {@code java.library.path} already; other JDKs (Temurin,
 *     Oracle's, a JDK you unpacked) do not, and find it here, so an
 *     installed bridge needs no setting on any JDK.</li>
 * </ul>
 * The bridge finds the manipulator library through the system's loader
 * ({@code LD_LIBRARY_PATH} first, for a replacement). When loading fails the
 * {@link UnsatisfiedLinkError} says why: the bridge was not found (and where
 * it was looked for), it was found but could not be loaded (for example
 * {@code libvorlamanipulator.so.0} is missing, or another class loader
 * already loaded it), the property names a library that is not the bridge,
 * or native access is denied.
 *
 * <h2>Native access</h2>
 *
 * <p>From JDK 24 on a JVM warns when a library loads native code without
 * native access enabled, and a future JDK refuses it: pass
 * {@code --enable-native-access=ALL-UNNAMED} (JDK 17 already accepts it), or
 * {@code --enable-native-access=dravon.kelm.libvorla.manipulator} when the jar
 * is on the module path. Under {@code --illegal-native-access=deny} the load
 * fails with an {@link UnsatisfiedLinkError} saying so. An application's own
 * executable jar may say {@code Enable-Native-Access: ALL-UNNAMED} in its
 * manifest instead; in a library jar, this one included, that attribute does
 * nothing.
 *
 * <h2>Lifetime and handles</h2>
 *
 * <p>Each constructor and each {@link Manipulator#getSelection()} hand out one
 * reference on a native object, which these classes never give back: the
 * object lives as long as that reference, so until the process ends unless
 * the application's own native code gives it back. This binding ships the
 * three classes of the package and nothing else: no node classes that own
 * references or release them, no way to read a group's children. Handles
 * passed in are borrowed. {@link Manipulator#wrap} gives a Java manipulator
 * for a native one the application already has a handle of (a child of a
 * manager after a group or an ungroup), taking no reference. A handle must be 0 or the handle
 * of a live object of the class its parameter names; anything else cannot be
 * detected and usually brings the process down, as in every binding that
 * hands out addresses.
 *
 * <h2>Threads</h2>
 *
 * <p>One thread at a time per scene graph (every object linked into one graph
 * counts as that graph), and no change while a viewer traverses it:
 * OpenSceneGraph's own rule, since it passes changes such as a dirty bound up
 * the parent links without a lock. Separate graphs may be edited from
 * different threads at once. The cycle check reads each parent list under the
 * lock OpenSceneGraph takes to change it (its one lock for all reference
 * counts and parent links of the process), one list at a time, and holds a
 * reference on each ancestor it reaches, so a thread linking or unlinking an
 * ancestor meanwhile cannot corrupt it, and other threads wait at most for
 * one list's read. {@link ManipulatorHandler#setActive}
 * may be called from any thread at any time. A graph nested more than about
 * 5,000 levels deep can overflow a default Java thread stack (1 MiB) in
 * OpenSceneGraph's own recursive traversals (measured: 6,000 nested managers
 * crash when a dragger is fitted around them); build such graphs on a thread
 * with a larger stack ({@link Thread#Thread(ThreadGroup, Runnable, String, long)}
 * or {@code -Xss}).
 *
 * <h2>Errors</h2>
 *
 * <p>A failure in the native library reaches the caller as an exception:
 * {@link OutOfMemoryError} when memory runs out (a string the virtual machine
 * cannot copy included), {@link IllegalArgumentException} for a string longer
 * than the virtual machine can copy whole (JDKs before 24), and
 * {@link RuntimeException} with the native message otherwise. A call that
 * throws changes nothing.
 */
package dravon.kelm.libvorla.manipulator;

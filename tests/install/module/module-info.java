/** A program of its own module, built against the installed jar on the module path. */
module vorla.consumer {
    requires dravon.kelm.libvorla.manipulator;
}

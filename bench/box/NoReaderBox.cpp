// The loader without its box, for the benchmark that sets the two side by
// side: the same limits are worked out, nothing is confined.

#include "ReaderBox.h"

namespace vorlaeditor {

ReaderLimits readerLimits() { return {0, 0, 0, 0}; }

std::vector<std::string> confineReader(int, const ReaderLimits&) { return {}; }

}

#ifndef VORLA_TESTING_LABELFONT_H
#define VORLA_TESTING_LABELFONT_H

// The font of the HUD labels, as OpenSceneGraph finds fonts.

#include <osgText/Font>

#include <string>

namespace vorlatesting {

/** DejaVu Sans where OpenSceneGraph's font search finds it (OSG_FILE_PATH,
 *  its data and font folders), else where Debian's fonts-dejavu-core puts it. */
inline std::string labelFont()
{
    const std::string found = osgText::findFontFile("DejaVuSans.ttf");
    return found.empty() ? "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" : found;
}

}

#endif

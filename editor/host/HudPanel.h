// The editor's HUD panel: a frame, a dark fill and four text lines, laid out
// in window pixels under the editor's CameraHUD.
#pragma once

#include <osg/Group>
#include <osg/ref_ptr>
#include <osgText/Text>

#include <string>

namespace vorlaeditor {

class HudPanel
{
    public:
        static constexpr int kLines = 4;

        // Builds the panel under the HUD.
        void build(osg::Group& hud);

        // Shows a line's text, drawn smaller where it is too long for the panel.
        void show(int line, const std::string& text);

    private:
        osg::ref_ptr<osgText::Text> _lines[kLines];
        std::string _shown[kLines];
};

}

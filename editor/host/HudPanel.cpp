// The editor's HUD panel: what it draws and how a line is fitted to it.

#include "HudPanel.h"

#include "FlatQuad.h"
#include "LabelFont.h"

#include <osg/Geode>
#include <osg/Texture>
#include <osgText/Font>

namespace vorlaeditor {

namespace {

constexpr float kPanelLeft = 12, kPanelBottom = 12, kPanelWidth = 776, kPanelHeight = 112, kTextMargin = 14;

// The text size of a HUD line: the key line smaller.
float lineSize(int line) { return line == HudPanel::kLines - 1 ? 16.0f : 18.0f; }

}

// A frame, a dark fill and the text lines, coplanar, so drawn in order
// without depth testing and without lighting.
void HudPanel::build(osg::Group& hud)
{
    osg::ref_ptr<osg::Geode> panel = new osg::Geode;
    panel->addDrawable(vorlatesting::flatRectangle(kPanelLeft, kPanelBottom, kPanelWidth, kPanelHeight,
                                                   {0.95f, 0.95f, 0.95f, 1}).get());
    panel->addDrawable(vorlatesting::flatRectangle(kPanelLeft + 3, kPanelBottom + 3, kPanelWidth - 6, kPanelHeight - 6,
                                                   {0.08f, 0.10f, 0.18f, 1}).get());
    // The glyphs are drawn about the size they were rendered at, on a panel facing the
    // window: no mipmaps, whose making was 45 ms of the first frame in Mesa's software renderer.
    osg::ref_ptr<osgText::Font> font = osgText::readRefFontFile(vorlatesting::labelFont());
    if (font) font->setMinFilterHint(osg::Texture::LINEAR);
    for (int i = 0; i < kLines; ++i)
    {
        _lines[i] = new osgText::Text;
        _lines[i]->setFont(font);
        _lines[i]->setCharacterSize(lineSize(i));
        _lines[i]->setColor(i == kLines - 1 ? osg::Vec4(0.7f, 0.8f, 1, 1) : osg::Vec4(1, 1, 1, 1));
        _lines[i]->setPosition(osg::Vec3(kPanelLeft + kTextMargin, kPanelBottom + kPanelHeight - 28 - 25.0f * i, 0));
        _lines[i]->setDataVariance(osg::Object::DYNAMIC);
        panel->addDrawable(_lines[i].get());
    }
    osg::StateSet* state = panel->getOrCreateStateSet();
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    hud.addChild(panel.get());
}

void HudPanel::show(int line, const std::string& text)
{
    if (line < 0 || line >= kLines || text == _shown[line]) return;
    const float size = lineSize(line);
    _lines[line]->setCharacterSize(size);
    _lines[line]->setText(text, osgText::String::ENCODING_UTF8);
    const osg::BoundingBox box = _lines[line]->computeBoundingBox();
    const float width = box.valid() ? box.xMax() - box.xMin() : 0;
    const float room = kPanelWidth - 2 * kTextMargin;
    if (width > room) _lines[line]->setCharacterSize(size * room / width);
    _shown[line] = text;
}

}

// Natives of the tests' dravon.kelm.libvorla.editor.CraftedHandovers: the
// handovers a reader taken over in the box could write, written by
// OpenSceneGraph's own .osgb writer.

#include "ExceptionBoundary.h"
#include "JavaStrings.h"

#include <dravon_kelm_libvorla_editor_CraftedHandovers.h>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>
#include <osg/ProxyNode>
#include <osg/Texture2D>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgText/Font>
#include <osgText/Text>

#include <fstream>
#include <string>
#include <utility>

namespace {

// A font that is no more than a file's name, as the writer writes a text's font.
class NamedFont : public osgText::Font::FontImplementation
{
    public:
        // The name is all this font carries: getFileName hands it back, and both glyph methods
        // return null, so nothing in this class opens the file or needs it to exist.
        explicit NamedFont(std::string file) : _file(std::move(file)) {}
        std::string getFileName() const override { return _file; }
        bool supportsMultipleFontResolutions() const override { return false; }
        osgText::Glyph* getGlyph(const osgText::FontResolution&, unsigned int) override { return nullptr; }
        osgText::Glyph3D* getGlyph3D(const osgText::FontResolution&, unsigned int) override { return nullptr; }
        osg::Vec2 getKerning(const osgText::FontResolution&, unsigned int, unsigned int, osgText::KerningType) override
        {
            return osg::Vec2();
        }
        bool hasVertical() const override { return false; }

    private:
        std::string _file;
};

// Gives a handover some ordinary geometry: one triangle in the plane y = 0. The returned ref_ptr
// keeps the geode alive until the caller has put it in a group.
osg::ref_ptr<osg::Geode> triangle()
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    corners->push_back({0, 0, 0});
    corners->push_back({1, 0, 0});
    corners->push_back({0, 0, 1});
    geometry->setVertexArray(corners);
    // The count of 3 must match the corners pushed above, as DrawArrays reads that many vertices
    // from index 0.
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, 3));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry);
    return geode;
}

}

// Builds a group holding the triangle, adds what the kind asks for, and writes the group to path.
// The file name is just embedded in the scene, and CYCLE makes no use of it. The result is false
// for an unknown kind, a missing .osgb writer or a failed write.
extern "C" JNIEXPORT jboolean JNICALL Java_dravon_kelm_libvorla_editor_CraftedHandovers_write(JNIEnv* env, jclass, jint kind,
                                                                                          jstring fileName, jstring path)
{
    return jnivorla::guarded(env, [&]() -> jboolean {
        const std::string file = jnivorla::toStdString(env, fileName), out = jnivorla::toStdString(env, path);
        osg::ref_ptr<osg::Group> root = new osg::Group;
        osg::ref_ptr<osg::Geode> shape = triangle();
        // The triangle must go in first: it takes index 0, so the group of CYCLE lands at index 1,
        // where the clean-up after the write looks for it.
        root->addChild(shape);
        osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
        switch (kind)
        {
            case dravon_kelm_libvorla_editor_CraftedHandovers_FONT:
            {
                osg::ref_ptr<osgText::Text> text = new osgText::Text;
                text->setFont(new osgText::Font(new NamedFont(file)));
                shape->addDrawable(text);
                break;
            }
            case dravon_kelm_libvorla_editor_CraftedHandovers_TEXTURE:
            case dravon_kelm_libvorla_editor_CraftedHandovers_INLINE_IMAGE_FILE:
            {
                osg::ref_ptr<osg::Image> image = new osg::Image;
                // One RGB pixel gives the image a size and a format; its bytes are not set here.
                image->allocateImage(1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE);
                image->setFileName(file);
                shape->getOrCreateStateSet()->setTextureAttributeAndModes(0, new osg::Texture2D(image));
                // The two image kinds build the same scene and part here: UseExternal has the
                // writer store the image's file name, IncludeFile has it put the image file itself
                // into the stream.
                options->setOptionString(kind == dravon_kelm_libvorla_editor_CraftedHandovers_TEXTURE
                                             ? "WriteImageHint=UseExternal" : "WriteImageHint=IncludeFile");
                break;
            }
            case dravon_kelm_libvorla_editor_CraftedHandovers_PROXY:
            {
                osg::ref_ptr<osg::ProxyNode> proxy = new osg::ProxyNode;
                proxy->setFileName(0, file);
                root->addChild(proxy);
                break;
            }
            case dravon_kelm_libvorla_editor_CraftedHandovers_CYCLE:
            {
                osg::ref_ptr<osg::Group> loop = new osg::Group;
                // The group becomes its own child and so holds a reference to itself, which would
                // keep it alive after the last outside ref_ptr has gone.
                loop->addChild(loop.get());
                root->addChild(loop);
                break;
            }
            // Returns before the stream is opened, so an unknown kind neither creates nor
            // truncates the file at path.
            default: return JNI_FALSE;
        }
        // The registry owns the writer, hence the plain pointer. It is null when no plugin handles
        // the extension, which the write below checks first.
        osgDB::ReaderWriter* osgb = osgDB::Registry::instance()->getReaderWriterForExtension("osgb");
        std::ofstream stream(out, std::ios::binary);
        // The flush is part of the result: bytes still buffered could otherwise fail to reach the
        // disk in the stream's destructor, where no one would see it.
        const bool written = osgb && osgb->writeNode(*root, stream, options.get()).success() && stream.flush();
        // The loop is broken again, so that the group can go.
        if (kind == dravon_kelm_libvorla_editor_CraftedHandovers_CYCLE) root->getChild(1)->asGroup()->removeChildren(0, 1);
        return written ? JNI_TRUE : JNI_FALSE;
    });
}

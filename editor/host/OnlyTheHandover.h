// The editor's own process reads no file that a model names (the loader read
// them all in its box, and the handover names none): only the handover it is
// asked for, as a node. Fonts and other objects of the editor's own still load.
#pragma once

#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/Registry>

#include <atomic>
#include <istream>
#include <mutex>
#include <string>

namespace vorlaeditor {

// Decodes no image from a stream: a handover holds its images as pixels (the
// loader writes them so), and one that holds an image as a file's bytes would
// have the editor's own process run the plugin of its extension on bytes that
// came out of the box. Registered before any plugin, it is the reader
// OpenSceneGraph finds for every extension but those the editor reads and
// writes itself; writing passes on to the real plugins.
class NoImageDecoding : public osgDB::ReaderWriter
{
    public:
        bool acceptsExtension(const std::string& extension) const override;
        const char* className() const override { return "the editor's refusal to decode images"; }
        ReadResult readImage(std::istream&, const Options*) const override { return refusal(); }
        ReadResult readImage(const std::string&, const Options*) const override { return refusal(); }
        ReadResult readObject(std::istream&, const Options*) const override { return refusal(); }
        ReadResult readNode(std::istream&, const Options*) const override { return refusal(); }

    private:
        static ReadResult refusal() { return ReadResult("the editor decodes no image a handover holds as a file"); }
};

class OnlyTheHandover : public osgDB::Registry::ReadFileCallback
{
    public:
        using ReadResult = osgDB::ReaderWriter::ReadResult;

        static OnlyTheHandover& installed()
        {
            static osg::ref_ptr<OnlyTheHandover> callback = [] {
                osg::ref_ptr<OnlyTheHandover> c = new OnlyTheHandover;
                osgDB::Registry::instance()->setReadFileCallback(c.get());
                osgDB::Registry::instance()->addReaderWriter(new NoImageDecoding);
                return c;
            }();
            return *callback;
        }

        // Reads that file, and it alone: null, with why, when it cannot be held.
        osg::ref_ptr<osg::Node> read(const std::string& path, std::string& why);

        // The editor's own reads (its HUD's font) while one is in scope.
        class Trusted
        {
            public:
                Trusted() { ++installed()._trusted; }
                ~Trusted() { --installed()._trusted; }
                Trusted(const Trusted&) = delete;
                Trusted& operator=(const Trusted&) = delete;
        };

        ReadResult readNode(const std::string& file, const osgDB::Options* options) override
        {
            if (file == _allowed) return ReadFileCallback::readNode(file, options);
            return refused(file);
        }
        // Fonts above all: a font a handover names is not read, and the text keeps the built-in one.
        ReadResult readObject(const std::string& file, const osgDB::Options* options) override
        {
            if (_trusted > 0) return ReadFileCallback::readObject(file, options);
            return refused(file);
        }
        ReadResult readImage(const std::string& file, const osgDB::Options*) override { return refused(file); }
        ReadResult readHeightField(const std::string& file, const osgDB::Options*) override { return refused(file); }
        ReadResult readShader(const std::string& file, const osgDB::Options*) override { return refused(file); }
        ReadResult openArchive(const std::string& file, osgDB::ReaderWriter::ArchiveStatus, unsigned int,
                               const osgDB::Options*) override
        {
            return refused(file);
        }

    private:
        static osg::ref_ptr<osg::Node> fromMemory(const std::string& path);

        static ReadResult refused(const std::string& file)
        {
            return ReadResult("the editor reads no file that a model names (" + file + ")");
        }

        std::mutex _mutex;
        std::string _allowed;  // under _mutex, read on the reading thread only
        std::atomic<int> _trusted{0};
};


}

// The editor's own process reads no file that a model names (the loader read
// them all in its box, and the handover names none): only the handover it is
// asked for, as a node. Fonts and other objects of the editor's own still load.
#pragma once

#include <osg/Node>
#include <osg/ref_ptr>
#include <osgDB/Registry>

#include <mutex>
#include <string>

namespace vorlaeditor {

class OnlyTheHandover : public osgDB::Registry::ReadFileCallback
{
    public:
        using ReadResult = osgDB::ReaderWriter::ReadResult;

        static OnlyTheHandover& installed()
        {
            static osg::ref_ptr<OnlyTheHandover> callback = [] {
                osg::ref_ptr<OnlyTheHandover> c = new OnlyTheHandover;
                osgDB::Registry::instance()->setReadFileCallback(c.get());
                return c;
            }();
            return *callback;
        }

        // Reads that file, and it alone.
        osg::ref_ptr<osg::Node> read(const std::string& path);

        ReadResult readNode(const std::string& file, const osgDB::Options* options) override
        {
            if (file == _allowed) return ReadFileCallback::readNode(file, options);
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
};

}

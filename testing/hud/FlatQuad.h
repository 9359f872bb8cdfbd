#ifndef VORLA_TESTING_FLATQUAD_H
#define VORLA_TESTING_FLATQUAD_H

// One flat-coloured quad, the panels and walls of the HUD demo, the
// rendering tests and the editor's HUD are made of.

#include <osg/Geometry>

namespace vorlatesting {

/** A quad from a corner along two edges, in one colour. */
inline osg::ref_ptr<osg::Geometry> flatQuad(const osg::Vec3& corner, const osg::Vec3& across, const osg::Vec3& up,
                                            const osg::Vec4& colour)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    corners->push_back(corner);
    corners->push_back(corner + across);
    corners->push_back(corner + across + up);
    corners->push_back(corner + up);
    geometry->setVertexArray(corners.get());
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    colours->push_back(colour);
    geometry->setColorArray(colours.get(), osg::Array::BIND_OVERALL);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    return geometry;
}

/** An axis-aligned rectangle in the plane z = 0, as a HUD lays pixels out. */
inline osg::ref_ptr<osg::Geometry> flatRectangle(float left, float bottom, float width, float height,
                                                 const osg::Vec4& colour)
{
    return flatQuad(osg::Vec3(left, bottom, 0), osg::Vec3(width, 0, 0), osg::Vec3(0, height, 0), colour);
}

}

#endif

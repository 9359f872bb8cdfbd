#ifndef LIBVORLACORE_CULLLOCK_H
#define LIBVORLACORE_CULLLOCK_H

// The hand-over between a CameraHUD's accept() and its cull callback: the
// camera's lock is taken as OpenSceneGraph's cull visitor enters the camera
// (it reads the stored projection there and may create the camera's
// render-stage cache) and let go by the callback as soon as it has stored the
// new projection, before the children are culled.

#include <osg/Matrixd>

namespace osg { class Camera; }

/** Stores the projection on the camera, when given and not known to be
 *  stored already (stored: the caller has seen the camera hold these very
 *  values under this cull's lock). When this thread's cull of a CameraHUD
 *  holds that camera's lock, the store is made under it and the lock is let
 *  go; any other camera (a clone, which is a plain osg::Camera) is written as
 *  OpenSceneGraph writes any camera. */
void storeCullProjection(osg::Camera& camera, const osg::Matrixd* projection, bool stored);

#endif

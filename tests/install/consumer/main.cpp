/*
 * Creates one object from each of the two installed libraries, so headers, linking and loading are
 * all exercised, and exits with 0 only if the camera has a cull callback and the manipulator two
 * children.
 */
#include <libvorlacore/CameraHUD>
#include <libvorlamanipulator/Manipulator>

#include <osg/ref_ptr>

#include <cstdio>

int main()
{
    osg::ref_ptr<kelm::libvorlacore::CameraHUD> hud = new kelm::libvorlacore::CameraHUD;
    osg::ref_ptr<kelm::libvorlamanipulator::Manipulator> manipulator =
        new kelm::libvorlamanipulator::Manipulator("TrackballDragger");
    std::printf("installed CameraHUD: clear mask 0x%x; installed Manipulator: %u children\n",
                hud->getClearMask(), manipulator->getNumChildren());
    return hud->getCullCallback() != nullptr && manipulator->getNumChildren() == 2 ? 0 : 1;
}

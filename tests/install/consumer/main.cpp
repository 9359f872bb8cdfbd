#include <libvorlacore/CameraHUD>

#include <osg/ref_ptr>

#include <cstdio>

int main()
{
    osg::ref_ptr<kelm::libvorlacore::CameraHUD> hud = new kelm::libvorlacore::CameraHUD;
    std::printf("installed CameraHUD: clear mask 0x%x\n", hud->getClearMask());
    return hud->getCullCallback() != nullptr ? 0 : 1;
}

#include "Framework/Pictures/PictureSurface.h"

#include "Framework/Pictures/KeptFrame.h"

#include <dlfcn.h>

namespace
{
constexpr int k_errorSize = 256;
} // namespace

// The module is found through the programs' run path, beside them in the build tree and in the
// installed library folder, and stays loaded for the rest of the process.
std::unique_ptr<PictureSurface> openPictureSurface(int width, int height, std::string& error)
{
    void* module = dlopen(k_pictureModule, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        const char* reason = dlerror();
        error =
            std::string("cannot load the off-screen GL: ") + (reason ? reason : k_pictureModule);
        return nullptr;
    }
    auto open = reinterpret_cast<OpenPictureSurfaceFcn>(dlsym(module, k_pictureModuleEntry));
    if (open == nullptr)
    {
        error = std::string("the off-screen GL module has no ") + k_pictureModuleEntry;
        return nullptr;
    }
    char message[k_errorSize] = "";
    std::unique_ptr<PictureSurface> surface(open(width, height, message, k_errorSize));
    if (!surface)
        error = std::string("no off-screen GL: ") + message;
    return surface;
}

Picture drawPicture(KeptFrame& frame, PictureSurface& surface)
{
    surface.Clear();
    frame.DrawInto(surface.Backend());
    return surface.Read();
}

#include "Framework/Pictures/PictureSurface.h"

#include "Framework/Pictures/KeptFrame.h"

#include <dlfcn.h>

#include <cstddef>
#include <vector>

namespace
{
constexpr int k_errorSize = 256;

// The folders the dynamic linker searches for the program's own libraries, its run path among
// them. dlopen searches the run path of the object that calls it, and a sanitizer's runtime,
// which intercepts the call, has none: the module is looked for in these folders by full path.
std::vector<std::string> librarySearchPath()
{
    std::vector<std::string> folders;
    void* program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size;
    if (program == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return folders;
    std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
    Dl_serinfo* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFO, info) != 0)
        return folders;
    for (unsigned i = 0; i < info->dls_cnt; ++i)
        folders.emplace_back(info->dls_serpath[i].dls_name);
    return folders;
}

void* loadModule()
{
    for (const std::string& folder : librarySearchPath())
        if (void* module = dlopen((folder + "/" + k_pictureModule).c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
    return dlopen(k_pictureModule, RTLD_NOW | RTLD_LOCAL);
}
} // namespace

// The module is found through the programs' run path, beside them in the build tree and in the
// installed library folder, and stays loaded for the rest of the process.
std::unique_ptr<PictureSurface> openPictureSurface(int width, int height, std::string& error)
{
    void* module = loadModule();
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

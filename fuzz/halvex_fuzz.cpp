// libFuzzer entry: any text goes through the loader; a world that comes out
// is written back and deleted.
#include "Halvex.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Halvex halvex(size % 2 == 0);
    halvex.setTwoSidedChains(size % 3 == 0);
    b2World* world = halvex.readFromString(text);
    if (world)
    {
        halvex.writeToString(world);
        delete world;
    }
    return 0;
}

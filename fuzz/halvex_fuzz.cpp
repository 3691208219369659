// libFuzzer entry: any text goes through the loader; a world that comes out is
// stepped, written and read back (HalvexFuzzCheck.h says what a finding is).
#include "HalvexFuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (const char* finding = halvexfuzz::findingIn(text, size % 2 == 0, size % 3 == 0))
    {
        std::fprintf(stderr, "finding: %s\n", finding);
        std::abort();
    }
    return 0;
}

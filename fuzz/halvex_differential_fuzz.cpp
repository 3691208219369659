// libFuzzer entry: the fast reader and the JsonCpp path must give the same
// world (written back byte for byte in both spellings) or the same message.
#include "../tests/halvex/HalvexReference.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    bool twoSidedChains = size % 3 == 0;
    if (halvexreference::roundsTwiceDifferently(text))
    {
        return 0;
    }
    halvexreference::Verdict fast = halvexreference::verdictOf(text, twoSidedChains, true);
    halvexreference::Verdict reference = halvexreference::verdictOf(text, twoSidedChains, false);
    if (!(fast == reference))
    {
        std::fprintf(stderr, "the readers disagree\nfast:\n%s\nJsonCpp:\n%s\n", fast.output.c_str(),
                     reference.output.c_str());
        std::abort();
    }
    return 0;
}

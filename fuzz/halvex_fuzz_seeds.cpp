// Writes the fuzzers' seed documents: random worlds of every shape and joint kind from the
// generator the library's tests and benchmark use, in both float spellings.
//   halvex_fuzz_seeds FOLDER COUNT
#include "EveryKindWorld.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    int count = argc == 3 ? std::atoi(argv[2]) : 0;
    if (count <= 0)
    {
        std::fprintf(stderr, "usage: halvex_fuzz_seeds FOLDER COUNT\n");
        return 2;
    }
    int written = 0;
    for (unsigned seed = 1; seed <= static_cast<unsigned>(count); ++seed)
    {
        for (bool decimal : {false, true})
        {
            Halvex halvex(decimal);
            halvex.setQuiet(true);
            std::unique_ptr<b2World> world = everykind::steppedWorld(seed, halvex);
            std::string path = std::string(argv[1]) + "/world-" + std::to_string(seed) +
                               (decimal ? "-decimal" : "-hex") + ".json";
            // A world that stepping took beyond what the format holds is no seed.
            if (halvex.writeToFile(world.get(), path.c_str()))
                ++written;
        }
    }
    std::printf("%d seed documents in %s\n", written, argv[1]);
    return 0;
}

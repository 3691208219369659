/*
 * Checks the text of a picture size, and gives a finished part file its real name.
 */
#include "Framework/Pictures/Picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool parsePictureSize(const std::string& text, PictureSize& size, std::string& error)
{
    int width = 0;
    int height = 0;
    char end = 0;
    // A third match means text after the height, as in 640x480p, so exactly two are wanted. The
    // character test turns away the spaces and signs that %d accepts, such as +640x480.
    bool parsed = std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &end) == 2 &&
                  text.find_first_not_of("0123456789x") == std::string::npos;
    if (!parsed || width < 1 || height < 1 || width > PictureSize::k_maxSide ||
        height > PictureSize::k_maxSide)
    {
        error = "expected WIDTHxHEIGHT, each from 1 to " + std::to_string(PictureSize::k_maxSide) +
                ", not '" + text + "'";
        return false;
    }
    size.width = width;
    size.height = height;
    return true;
}

std::string partFilePath(const std::string& path)
{
    return path + ".part";
}

bool nameFinishedFile(const std::string& part, const std::string& path, std::string& error)
{
    if (std::rename(part.c_str(), path.c_str()) == 0)
        return true;
    // The message takes errno before remove can change it.
    error = "cannot write '" + path + "': " + std::strerror(errno);
    std::remove(part.c_str());
    return false;
}

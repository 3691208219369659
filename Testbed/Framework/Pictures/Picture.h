#pragma once

#include <string>
#include <vector>

// A frame's pixels: 8-bit red, green and blue, rows from the top.
struct Picture
{
    static constexpr int k_channels = 3;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// The size of a picture asked for as "WxH", each side from 1 to k_maxSide; false and an error
// that says why when the text is no such size.
struct PictureSize
{
    static constexpr int k_maxSide = 8192;
    int width = 1152;
    int height = 720;
};
bool parsePictureSize(const std::string& text, PictureSize& size, std::string& error);

// A file that appears whole or not at all is written under a part name beside it and named on
// success; nameFinishedFile removes the part when the rename fails, and error says why.
std::string partFilePath(const std::string& path);
bool nameFinishedFile(const std::string& part, const std::string& path, std::string& error);

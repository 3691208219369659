#pragma once

// The scene text's 8 x 13 bitmap font where GLUT's is not to be had (the web page, pictures made
// off screen): the characters 32 to 255, per character its 13 rows from the top, the most
// significant bit the leftmost pixel. tools/bitmapfont generates the rows (BitmapFont.inc, in the
// including target's generated folder); DrawBackend::k_missingGlyph's box is among them.
namespace BitmapFont
{
constexpr int k_width = 8;
constexpr int k_height = 13;
constexpr int k_baselineRow = 9; // the last row above the baseline
constexpr int k_rowsBelowBaseline = k_height - 1 - k_baselineRow;
constexpr int k_first = 32;
constexpr int k_last = 255;

inline const unsigned char k_glyphs[][k_height] = {
#include "BitmapFont.inc"
};
static_assert(sizeof(k_glyphs) / sizeof(k_glyphs[0]) == k_last - k_first + 1,
              "one glyph per character from 32 to 255");
} // namespace BitmapFont

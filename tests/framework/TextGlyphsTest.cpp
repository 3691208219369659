// The renderer's text as the back ends draw it: one glyph a character, the font's own for
// ISO 8859-1's printable characters and one hollow box for each other character.
#include "Framework/DebugDraw.h"
#include "Framework/DrawBackend.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextGlyphs, EachCharacterIsOneGlyphTheFontsOwnOrTheBox)
{
    const std::string box(1, DrawBackend::k_missingGlyph);
    struct Case
    {
        const char* text;
        std::string glyphs;
    };
    const Case cases[] = {
        {"level.json: 3 bodies", "level.json: 3 bodies"},
        {"niveau \xc3\xa9.json", "niveau \xe9.json"}, // é, two bytes
        {"\xc3\xbc\x6e\xc3\xaf", "\xfc"
                                 "n\xef"},                   // ünï
        {"\xc2\xa0\xc3\xbf", "\xa0\xff"},                    // the ends of 160..255
        {"\xe6\xbc\xa2\xe5\xad\x97", box + box},             // 漢字
        {"a\xf0\x9f\x98\x80z", "a" + box + "z"},             // an emoji, four bytes
        {"\xc2\x85|\x7f|\x01", box + "|" + box + "|" + box}, // control characters
        {"caf\xe9!", "caf" + box + "!"},                     // a Latin-1 byte
        {"\xe6\xbc", box + box},                             // a cut sequence
        {"\xc0\xaf", box + box},                             // an overlong '/'
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugDraw::GlyphsOf(c.text), c.glyphs) << c.text;
}

// Numbers as text, the same whatever the process locale: the C locale's spelling on writing,
// and only that spelling on reading. A program that runs under a locale with a decimal comma
// (every Qt and GTK program sets the user's) reads and writes the same files as any other.
#pragma once

#include <string>

namespace halvex
{
namespace numbers
{
// printf's "%.*g": the shortest of fixed and scientific with that many significant digits.
std::string general(double value, int precision);
// The same, added to the end of out.
void appendGeneral(std::string& out, double value, int precision);
// printf's "%.17g" of a float's value, exactly as appendGeneral gives it, made from the float's
// bits with integer arithmetic: the general conversion at that precision is far slower.
void appendFloat17(std::string& out, float value);
// The double nearest to the whole text as a C++ stream reads it: a zero below the double range,
// false beyond it or when the text is not all one number.
bool parseDouble(const char* begin, const char* end, double& value);
// The float nearest to the exact value of the text, rounded once; false as above for the float
// range.
bool parseFloat(const char* begin, const char* end, float& value);
} // namespace numbers
} // namespace halvex

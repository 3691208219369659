/*
 * Looks up, checks, prints and stores the numbers of a scene's parameter table. Assign splits
 * NAME=VALUE, finds the row, parses the text and tests it against the row before it writes, so a
 * refused assignment changes no value. The values lie in a vector indexed like the table's rows. A
 * SceneParamScope publishes one such set through a global pointer while it lives.
 */
#include "Framework/SceneParams.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Null outside any scope. The pointer does not own the values, which must outlive the scope.
SceneParamValues* g_currentScope = nullptr;

// Enough for any float to read back exactly, in either spelling.
constexpr int k_maxFloatDigits = 9;

// The whole text as a finite float.
bool parseNumber(const std::string& text, float& value)
{
    // strtof skips leading white space, so " 5" has to be refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    // The end pointer refuses trailing text such as "5x"; isfinite refuses "inf", "nan" and an
    // overflow such as "1e99".
    return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string rangeOf(const SceneParam& param)
{
    if (param.kind == ParamKind::Switch)
        return "0 or 1";
    std::string range = formatParamNumber(param.min) + " to " + formatParamNumber(param.max);
    return param.kind == ParamKind::Count ? "a whole number from " + range : range;
}
} // namespace

int findSceneParam(SceneParamTable table, const std::string& name)
{
    for (int row = 0; row < table.count; ++row)
        if (name == table.rows[row].name)
            return row;
    return -1;
}

bool sceneParamAccepts(const SceneParam& param, float value)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused.
    if (!(value >= param.min && value <= param.max))
        return false;
    // A switch gets no test of its own for 0 or 1: its row must have the range 0 to 1, which
    // leaves just those two whole numbers.
    return param.kind == ParamKind::Number || std::floor(value) == value;
}

// The text of `format` with the fewest digits that strtof reads back exactly, or "" when none
// does.
std::string fewestDigits(const char* format, float value, int firstDigits)
{
    // The largest float has 39 digits before the point; with sign, point, nine decimals and
    // terminator that is 51 characters.
    char text[64];
    for (int digits = firstDigits; digits <= k_maxFloatDigits; ++digits)
    {
        std::snprintf(text, sizeof text, format, digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            return text;
    }
    return std::string();
}

// Either spelling, plain or with an exponent, whichever is shorter (plain when equal): 500
// rather than 5e+02, 1e-05 rather than 0.00001.
std::string formatParamNumber(float value)
{
    std::string general = fewestDigits("%.*g", value, 1);
    if (general.find('e') == std::string::npos)
        return general;
    // Nine decimals turn a value like 1e-20 into zeros that do not read back, so the plain text is
    // empty and the exponent form is used.
    std::string plain = fewestDigits("%.*f", value, 0);
    return !plain.empty() && plain.size() <= general.size() ? plain : general;
}

std::string sliderFormat(const SceneParam& param)
{
    constexpr int significantDigits = 3;
    constexpr int mostDecimals = 6;
    double range = static_cast<double>(param.max) - static_cast<double>(param.min);
    // A range of 50 has a logarithm between 1 and 2, giving 3 - 1 = 2 decimals. A range of 0 has
    // no finite logarithm and takes the fixed count.
    int decimals = range > 0.0 ? significantDigits - static_cast<int>(std::floor(std::log10(range)))
                               : significantDigits;
    return "%." + std::to_string(std::clamp(decimals, 0, mostDecimals)) + "f";
}

std::string describeSceneParam(const SceneParam& param)
{
    return std::string(param.name) + ' ' + formatParamNumber(param.defaultValue) + ' ' +
           formatParamNumber(param.min) + ' ' + formatParamNumber(param.max);
}

SceneParamValues::SceneParamValues(SceneParamTable table) : m_table(table)
{
    ResetToDefaults();
}

bool SceneParamValues::Assign(const std::string& assignment, const std::string& owner,
                              std::string& error)
{
    // Without an equals sign the whole text is the name and the value is empty, which parseNumber
    // then refuses with the row's range in the message.
    size_t equals = assignment.find('=');
    std::string name = assignment.substr(0, equals);
    int row = findSceneParam(m_table, name);
    if (row < 0)
    {
        error = "'" + owner + "' has no parameter '" + name + "' (see --params)";
        return false;
    }
    const SceneParam& param = m_table.rows[row];
    std::string text = equals == std::string::npos ? "" : assignment.substr(equals + 1);
    float value = 0.0f;
    if (!parseNumber(text, value) || !sceneParamAccepts(param, value))
    {
        error = "parameter '" + name + "' of '" + owner + "' takes " + rangeOf(param) + ", not '" +
                text + "'";
        return false;
    }
    m_values[row] = value;
    return true;
}

void SceneParamValues::ResetToDefaults()
{
    m_values.clear();
    for (const SceneParam& param : m_table)
        m_values.push_back(param.defaultValue);
}

bool SceneParamValues::AtDefaults() const
{
    // Exact comparison works because a reset copies the table's own floats.
    for (int row = 0; row < m_table.count; ++row)
        if (m_values[row] != m_table.rows[row].defaultValue)
            return false;
    return true;
}

// Scopes nest by remembering the pointer they found, so they must end in the reverse of the order
// they began.
SceneParamScope::SceneParamScope(SceneParamValues& values) : m_previous(g_currentScope)
{
    g_currentScope = &values;
}

SceneParamScope::~SceneParamScope()
{
    g_currentScope = m_previous;
}

SceneParamValues* SceneParamScope::Current(SceneParamTable table)
{
    // Tables are equal when they are the same array, so a scene never receives values laid out for
    // another scene's rows.
    return g_currentScope != nullptr && g_currentScope->Table() == table ? g_currentScope : nullptr;
}

#include "Framework/SceneParams.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
SceneParamValues* g_currentScope = nullptr;

// The whole text as a finite float, whatever the process locale.
bool parseNumber(const std::string& text, float& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && std::isfinite(value);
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
    if (!(value >= param.min && value <= param.max))
        return false;
    return param.kind == ParamKind::Number || std::floor(value) == value;
}

std::string formatParamNumber(float value)
{
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof(text), value);
    return error == std::errc() ? std::string(text, end) : std::string();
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
    for (int row = 0; row < m_table.count; ++row)
        if (m_values[row] != m_table.rows[row].defaultValue)
            return false;
    return true;
}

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
    return g_currentScope != nullptr && g_currentScope->Table() == table ? g_currentScope : nullptr;
}

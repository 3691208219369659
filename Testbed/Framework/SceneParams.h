#pragma once

// Each scene's own knobs: one table per scene of the numbers that shape its technique, with the
// values the user set in the panel or on the runner's command line.

#include <string>
#include <vector>

// When a changed value takes effect: at once, or when the scene is next built.
enum class ParamTiming
{
    Live,
    Restart,
};

enum class ParamKind
{
    Number,
    Switch, // 0 or 1
    Count,  // a whole number
};

// One row of a scene's table.
struct SceneParam
{
    const char* name; // lowerCamelCase, no spaces
    const char* label;
    float defaultValue;
    float min;
    float max;
    ParamTiming timing;
    ParamKind kind = ParamKind::Number;
};

// A scene's table: the rows of a static array.
struct SceneParamTable
{
    constexpr SceneParamTable() = default;
    template <int N> constexpr SceneParamTable(const SceneParam (&table)[N]) : rows(table), count(N)
    {
    }

    const SceneParam* begin() const { return rows; }
    const SceneParam* end() const { return rows + count; }
    bool operator==(const SceneParamTable& other) const { return rows == other.rows; }

    const SceneParam* rows = nullptr;
    int count = 0;
};

// The row of that name, or -1.
int findSceneParam(SceneParamTable table, const std::string& name);

// Whether value is one the row takes: within its range, and 0 or 1 for a switch, whole for a
// count.
bool sceneParamAccepts(const SceneParam& param, float value);

// The shortest text strtof reads back to the same float (a switch or a count prints as an
// integer).
std::string formatParamNumber(float value);

// The printf format of a number's slider: a plain number with decimals down to about a thousandth
// of the row's range ("%.0f" for 0 to 5000, "%.3f" for 0 to 1).
std::string sliderFormat(const SceneParam& param);

// "name default min max", the line the runner's --params prints.
std::string describeSceneParam(const SceneParam& param);

// The values of one scene's table, in table order.
class SceneParamValues
{
  public:
    SceneParamValues() = default;
    explicit SceneParamValues(SceneParamTable table);

    SceneParamTable Table() const { return m_table; }
    float Get(int row) const { return m_values[row]; }
    float& operator[](int row) { return m_values[row]; }
    // NAME=VALUE: false, with a one-line reason naming it and `owner` (the scene), when the
    // table has no such name or the value is not one the row takes.
    bool Assign(const std::string& assignment, const std::string& owner, std::string& error);
    void ResetToDefaults();
    bool AtDefaults() const;

  private:
    SceneParamTable m_table;
    std::vector<float> m_values;
};

// The values the scene built inside it reads: the shell makes one around each scene's creation,
// so the scene's constructor sees the user's values. Without one a scene runs at its defaults.
class SceneParamScope
{
  public:
    explicit SceneParamScope(SceneParamValues& values);
    ~SceneParamScope();
    SceneParamScope(const SceneParamScope&) = delete;
    SceneParamScope& operator=(const SceneParamScope&) = delete;

    // The values of the scope being built for that table, or null.
    static SceneParamValues* Current(SceneParamTable table);

  private:
    SceneParamValues* m_previous;
};

#include "Framework/Panel/PlotSection.h"

#include "Framework/Panel/Widgets.h"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr float k_plotHeight = 36.0f;
// The line keeps this share of its range clear of the plot's top and bottom edges, so that it is
// seen along them; a flat one is drawn across the middle.
constexpr float k_edgeMargin = 0.1f;
constexpr float k_flatMargin = 1.0f;

float seriesValue(void* data, int index)
{
    return static_cast<const TimeSeries*>(data)->Value(index);
}

// A plain number with the decimals its size needs, none for a count: never the exponent form.
std::string plain(float value, bool count)
{
    float size = std::fabs(value);
    int decimals = count || size >= 100.0f ? 0 : size >= 10.0f ? 1 : 2;
    char text[48];
    std::snprintf(text, sizeof(text), "%.*f", decimals, static_cast<double>(value));
    return text;
}

// The quantity's name and latest value above a graph of the series, its range written over it.
void plot(const char* label, const char* unit, const TimeSeries& series)
{
    bool count = *unit == '\0';
    std::string unitText = count ? std::string() : std::string(" ") + unit;
    std::string range;
    float low = 0.0f;
    float high = 0.0f;
    if (series.Count() == 0)
        ImGui::Text("%s: -", label);
    else
    {
        low = series.Min();
        high = series.Max();
        ImGui::Text("%s: %s%s", label, plain(series.Latest(), count).c_str(), unitText.c_str());
        range = plain(low, count) + " to " + plain(high, count);
    }
    float margin = low == high ? k_flatMargin : k_edgeMargin * (high - low);
    low -= margin;
    high += margin;
    ImGui::PushID(label);
    ImGui::SetNextItemWidth(-1.0f);
    ImGui::PlotLines("##plot", seriesValue, const_cast<TimeSeries*>(&series), series.Count(), 0,
                     range.c_str(), low, high, ImVec2(0.0f, k_plotHeight));
    noteControl(std::string("Plot/") + label);
    ImGui::PopID();
}
} // namespace

void plotSection(Shell& shell)
{
    if (!sectionHeader("Plot"))
        return;
    const Test& test = *shell.CurrentTest();
    const PlotHistory& plots = test.Plots();
    const b2Body* body = test.SelectedBody();
    if (body == nullptr)
        ImGui::TextWrapped("Click a body to plot it");
    else
    {
        std::string name = test.BodyName(body);
        ImGui::Text("Body: %s", name.empty() ? "(none)" : name.c_str());
        // A body selected since the last step has no values yet.
        static const TimeSeries k_noValues;
        for (int row = 0; row < k_bodyPlotCount; ++row)
            plot(k_bodyPlots[row].label, k_bodyPlots[row].unit,
                 plots.Followed() == body ? plots.Body(row) : k_noValues);
    }
    ImGui::Separator();
    ImGui::TextUnformatted("World");
    for (int row = 0; row < k_worldPlotCount; ++row)
        plot(k_worldPlots[row].label, k_worldPlots[row].unit, plots.World(row));
}

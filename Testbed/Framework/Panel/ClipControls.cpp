/*
 * Draws the clip's length field, its Record button or progress, and the last status from the
 * shared clip record; a click only leaves a request there, which WindowClip takes after a frame.
 */
#include "Framework/Panel/ClipControls.h"

#include "Framework/ClipRecord.h"
#include "Framework/Panel/Widgets.h"

#include <algorithm>

void clipControls()
{
    ClipRecord& record = clipRecord();
    if (!record.Offered())
        return;
    // Zero steps leave out the plus and minus buttons.
    if (ImGui::InputFloat("Seconds", &record.seconds, 0.0f, 0.0f, "%.1f"))
        record.seconds =
            std::clamp(record.seconds, ClipRecord::k_minSeconds, ClipRecord::k_maxSeconds);
    noteControl("Seconds");
    if (record.Recording())
        ImGui::Text("Recording %.1f / %.1f s", record.Recorded(), record.ClipSeconds());
    else if (button("Record", ImVec2(-1.0f, 0.0f)))
        record.Ask();
    if (!record.Status().empty())
        message(record.Status(), record.StatusIsError());
    ImGui::Separator();
}

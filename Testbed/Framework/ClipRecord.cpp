/*
 * Passes one clip request from the panel to the platform layer and its progress back through a
 * single shared ClipRecord, and picks an unused file name for the clip.
 */
#include "Framework/ClipRecord.h"

#include <cctype>

namespace
{
constexpr const char* k_clipExtension = ".gif";
constexpr const char* k_unnamedClip = "clip";
} // namespace

bool ClipRecord::TakeRequest()
{
    // Reading clears the request, so several presses before the next frame give one clip.
    bool asked = m_asked;
    m_asked = false;
    return asked;
}

void ClipRecord::Started(float clipSeconds)
{
    m_recording = true;
    m_recorded = 0.0;
    m_clipSeconds = clipSeconds;
    m_status.clear();
}

void ClipRecord::Ended(const std::string& status, bool isError)
{
    m_recording = false;
    m_status = status;
    m_statusIsError = isError;
}

ClipRecord& clipRecord()
{
    static ClipRecord record;
    return record;
}

std::string clipFileName(const std::string& sceneName,
                         const std::function<bool(const std::string&)>& exists)
{
    std::string stem;
    bool wordEnded = false;
    for (unsigned char c : sceneName)
    {
        if (!std::isalnum(c))
        {
            wordEnded = !stem.empty();
            continue;
        }
        // The dash waits for the next word's first character, so marks at either end leave none:
        // "(Box  Stack)" gives "box-stack".
        if (wordEnded)
            stem += '-';
        stem += static_cast<char>(std::tolower(c));
        wordEnded = false;
    }
    if (stem.empty())
        stem = k_unnamedClip;
    std::string name = stem + k_clipExtension;
    for (int copy = 2; exists(name); ++copy)
        name = stem + "-" + std::to_string(copy) + k_clipExtension;
    return name;
}

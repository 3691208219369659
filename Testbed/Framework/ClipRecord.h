#pragma once

#include <functional>
#include <string>

// The panel's Record: it asks for a clip of the next few seconds of simulated time, and the
// platform layer records it from the frames it shows and hands it to the user (natively a file
// in the working folder, on the web page a download), saying here how far it got.
class ClipRecord
{
  public:
    static constexpr float k_defaultSeconds = 10.0f;
    static constexpr float k_minSeconds = 1.0f;
    static constexpr float k_maxSeconds = 600.0f;
    static constexpr int k_framesPerSecond = 30;

    // The panel's number: how long the next clip lasts.
    float seconds = k_defaultSeconds;

    // Set by a platform layer that records clips; the panel offers Record only then.
    void SetOffered(bool offered) { m_offered = offered; }
    bool Offered() const { return m_offered; }

    // The panel's button; the platform takes the request up at its next frame.
    void Ask() { m_asked = true; }
    bool TakeRequest();

    // The platform's progress, for the panel to show.
    void Started(float clipSeconds);
    void Progress(double recordedSeconds) { m_recorded = recordedSeconds; }
    void Ended(const std::string& status, bool isError);
    bool Recording() const { return m_recording; }
    double Recorded() const { return m_recorded; }
    float ClipSeconds() const { return m_clipSeconds; }
    const std::string& Status() const { return m_status; }
    bool StatusIsError() const { return m_statusIsError; }

  private:
    bool m_offered = false;
    bool m_asked = false;
    bool m_recording = false;
    double m_recorded = 0.0;
    float m_clipSeconds = 0.0f;
    std::string m_status;
    bool m_statusIsError = false;
};

// The one the panel and the platform layer share.
ClipRecord& clipRecord();

// The file name of a clip of the scene: its name in lower case with its words joined by '-', then
// ".gif", with "-2", "-3" and so on before the extension while a file of that name exists, so that
// no earlier clip is overwritten.
std::string clipFileName(const std::string& sceneName,
                         const std::function<bool(const std::string&)>& exists);

#pragma once

#include <chrono>
#include <string>

// Tells when a file has changed on disk by looking at its modification time and size (and its
// identity, so that a file replaced by a rename is noticed too), at most once per interval. A
// look costs one stat of the path, so it never waits on the file's contents.
class FileWatcher
{
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration k_defaultInterval = std::chrono::milliseconds(250);

    explicit FileWatcher(std::string path = std::string(),
                         Clock::duration interval = k_defaultInterval);

    // Takes the file as it is now as the version already seen.
    void Reset();
    // True when the interval has passed since the last look and the file differs from the
    // version seen last; that version becomes the one seen.
    bool Changed(Clock::time_point now = Clock::now());

    const std::string& Path() const { return m_path; }

  private:
    struct Stamp
    {
        bool exists = false;
        long long seconds = 0;
        long long nanoseconds = 0;
        long long size = 0;
        unsigned long long device = 0;
        unsigned long long inode = 0;

        bool operator==(const Stamp& other) const;
    };

    Stamp Look() const;

    std::string m_path;
    Clock::duration m_interval;
    Clock::time_point m_lastLook;
    Stamp m_seen;
};

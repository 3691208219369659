/*
 * Compares one path's stat results with the stamp kept from the last look, which the constructor
 * takes first. A file that appears or vanishes counts as a change too.
 */
#include "Framework/FileWatcher.h"

#include <sys/stat.h>

#include <tuple>
#include <utility>

bool FileWatcher::Stamp::operator==(const Stamp& other) const
{
    return std::tie(exists, seconds, nanoseconds, size, device, inode) ==
           std::tie(other.exists, other.seconds, other.nanoseconds, other.size, other.device,
                    other.inode);
}

FileWatcher::FileWatcher(std::string path, Clock::duration interval)
    : m_path(std::move(path)), m_interval(interval)
{
    Reset();
}

void FileWatcher::Reset()
{
    m_lastLook = Clock::now();
    m_seen = Look();
}

bool FileWatcher::Changed(Clock::time_point now)
{
    if (now - m_lastLook < m_interval)
        return false;
    // The look counts even when nothing changed, so the next one waits a full interval again.
    m_lastLook = now;
    Stamp current = Look();
    if (current == m_seen)
        return false;
    m_seen = current;
    return true;
}

FileWatcher::Stamp FileWatcher::Look() const
{
    Stamp stamp;
    struct stat status;
    // A failed stat gives the default stamp. Two such stamps are equal, so a missing file is
    // reported once, when it goes.
    if (m_path.empty() || ::stat(m_path.c_str(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.seconds = status.st_mtim.tv_sec;
    stamp.nanoseconds = status.st_mtim.tv_nsec;
    stamp.size = status.st_size;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    return stamp;
}

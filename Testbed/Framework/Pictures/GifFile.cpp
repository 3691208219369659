/*
 * Writes looping GIF clips through giflib and decides when each frame is due. A recording adds up
 * the world's step time, asks its timer whether a frame has ended, and only then captures a
 * picture and adds it with its delay. The data goes to a part file, which Finish closes and hands
 * over to be given its final name; Abandon closes and removes it. A clip is opened first, then
 * given its frames, then finished, and opening again abandons a clip still in progress.
 */
#include "Framework/Pictures/PictureFiles.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int k_paletteSize = 256;
constexpr int k_paletteBits = 8;
// Netscape's application extension: loop count 0, for ever.
constexpr char k_loopApplication[] = "NETSCAPE2.0";
constexpr unsigned char k_loopForever[] = {1, 0, 0};
// A clip frame's time in frames of its rate is whole up to this, against float steps.
constexpr double k_frameSlack = 1e-6;

// A frame of at most 256 colours, as the scenes' frames mostly are, keeps every pixel exactly;
// false when it has more.
bool exactPalette(const Picture& picture, std::vector<GifByteType>& indices,
                  GifColorType (&palette)[k_paletteSize])
{
    // Maps a packed colour to its palette slot; slots are given out in order of first appearance.
    std::unordered_map<uint32_t, GifByteType> known;
    for (size_t i = 0; i < indices.size(); ++i)
    {
        const unsigned char* rgb = &picture.rgb[Picture::k_channels * i];
        // Packs the channels as 0xRRGGBB, so 255, 128, 0 becomes 0xFF8000.
        uint32_t key = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
        auto found = known.find(key);
        if (found == known.end())
        {
            // The 257th distinct colour stops the attempt, so the index below is at most 255 and
            // fits a byte. Indices and palette are then partly filled, and quantisedPalette writes
            // both again.
            if (known.size() == k_paletteSize)
                return false;
            GifByteType index = static_cast<GifByteType>(known.size());
            palette[index] = {rgb[0], rgb[1], rgb[2]};
            found = known.emplace(key, index).first;
        }
        indices[i] = found->second;
    }
    return true;
}

// The 256 colours that suit a frame of more best, by the library's median cut.
bool quantisedPalette(const Picture& picture, int width, int height,
                      std::vector<GifByteType>& indices, GifColorType (&palette)[k_paletteSize])
{
    // The library takes one array per channel, so the interleaved pixels are split first.
    size_t pixels = indices.size();
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
    for (size_t i = 0; i < pixels; ++i)
    {
        red[i] = picture.rgb[Picture::k_channels * i];
        green[i] = picture.rgb[Picture::k_channels * i + 1];
        blue[i] = picture.rgb[Picture::k_channels * i + 2];
    }
    int colors = k_paletteSize;
    return GifQuantizeBuffer(width, height, &colors, red.data(), green.data(), blue.data(),
                             indices.data(), palette) != GIF_ERROR;
}
} // namespace

// Removes the part file of a clip that was never finished; after Finish the handle is null and
// this does nothing.
GifClip::~GifClip()
{
    Abandon();
}

// Always returns false, so a caller can return its result directly. The code is passed by value
// because Abandon closes the handle whose error field it may come from.
bool GifClip::Fail(const std::string& what, int code, std::string& error)
{
    error = "cannot write '" + m_path + "': " + what + " (" + GifErrorString(code) + ")";
    Abandon();
    return false;
}

bool GifClip::Open(const std::string& path, int width, int height, std::string& error)
{
    Abandon();
    m_path = path;
    m_partPath = partFilePath(path);
    m_width = width;
    m_height = height;
    m_frames = 0;
    // Opened here rather than by the library, which would make the file readable by its owner
    // only: a clip is as readable as any file the user writes.
    int file = open(m_partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0)
    {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    int code = 0;
    // From here the library owns the descriptor and closes it with the handle. If this fails,
    // m_gif is null and Abandon would do nothing, so the descriptor and the part file are dealt
    // with by hand below.
    m_gif = EGifOpenFileHandle(file, &code);
    if (m_gif == nullptr)
    {
        close(file);
        std::remove(m_partPath.c_str());
        error = "cannot write '" + path + "': " + GifErrorString(code);
        return false;
    }
    // Has to come before the screen descriptor, because the version stamp is written with it, and
    // extensions belong to GIF89a.
    EGifSetGifVersion(m_gif, true);
    // There is no global colour map, as each frame brings its own. The name's size less one leaves
    // out the terminator, giving the 11 bytes an application block needs.
    if (EGifPutScreenDesc(m_gif, width, height, k_paletteBits, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(m_gif, sizeof(k_loopApplication) - 1, k_loopApplication) ==
            GIF_ERROR ||
        EGifPutExtensionBlock(m_gif, sizeof(k_loopForever), k_loopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(m_gif) == GIF_ERROR)
        return Fail("the header", m_gif->Error, error);
    return true;
}

bool GifClip::AddFrame(const Picture& picture, int delayCentiseconds, std::string& error)
{
    // The picture must be exactly as large as the clip, as its pixels are read by this count.
    size_t pixels = static_cast<size_t>(m_width) * m_height;
    std::vector<GifByteType> indices(pixels);
    GifColorType palette[k_paletteSize] = {};
    if (!exactPalette(picture, indices, palette) &&
        !quantisedPalette(picture, m_width, m_height, indices, palette))
        return Fail("the frame's colours", E_GIF_ERR_NOT_ENOUGH_MEM, error);

    GraphicsControlBlock control{};
    // Each frame covers the whole canvas without transparency, so the one before it can stay in
    // place.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delayCentiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t extensionLength = EGifGCBToExtension(&control, extension);
    ColorMapObject* map = GifMakeMapObject(k_paletteSize, palette);
    bool written = map != nullptr &&
                   EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE,
                                    static_cast<int>(extensionLength), extension) != GIF_ERROR &&
                   EGifPutImageDesc(m_gif, 0, 0, m_width, m_height, false, map) != GIF_ERROR;
    // `written` is part of the condition, so the first failed line ends the loop.
    for (int row = 0; written && row < m_height; ++row)
        written =
            EGifPutLine(m_gif, &indices[static_cast<size_t>(row) * m_width], m_width) != GIF_ERROR;
    // The image descriptor took its own copy of the map, so it is freed here on success and
    // failure alike; a null map is accepted.
    GifFreeMapObject(map);
    if (!written)
        return Fail("a frame", m_gif->Error, error);
    ++m_frames;
    return true;
}

bool GifClip::Finish(std::string& error)
{
    int code = 0;
    bool closed = EGifCloseFile(m_gif, &code) != GIF_ERROR;
    // Dropped whether or not closing worked, so a later Abandon or the destructor neither closes
    // it twice nor removes the finished file.
    m_gif = nullptr;
    if (!closed)
    {
        error = "cannot write '" + m_path + "': " + GifErrorString(code);
        std::remove(m_partPath.c_str());
        return false;
    }
    return nameFinishedFile(m_partPath, m_path, error);
}

void GifClip::Abandon()
{
    if (m_gif == nullptr)
        return;
    int code = 0;
    EGifCloseFile(m_gif, &code);
    m_gif = nullptr;
    std::remove(m_partPath.c_str());
}

// Rounds a time measured from the clip's start. Delays are differences of two such times, so
// rounding does not add up: at 30 frames a second the first three frames end at 3, 7 and 10,
// giving delays of 3, 4 and 3.
int ClipTimer::Centiseconds(double frames) const
{
    return static_cast<int>(std::lround(100.0 * frames / m_fps));
}

int ClipTimer::FrameDue(double seconds)
{
    // The slack lets a sum of steps that reaches only 2.9999999 frames count as 3.
    long framesEnded = static_cast<long>(std::floor(seconds * m_fps + k_frameSlack));
    if (framesEnded <= m_framesDone)
        return 0;
    // When one step ends several frames, a single picture covers them all: from 1 to 3 at 30
    // frames a second the delay is 10 - 3 = 7.
    int delay = Centiseconds(static_cast<double>(framesEnded)) -
                Centiseconds(static_cast<double>(m_framesDone));
    m_framesDone = framesEnded;
    return delay;
}

int ClipTimer::LastFrame(double seconds)
{
    // Covers the part of a frame left at the end: with 3.5 frames passed and 3 done at 30 a
    // second, the delay is 12 - 10 = 2. Nothing is due if the clip ended on a whole frame, give or
    // take the slack.
    double frames = seconds * m_fps;
    if (frames <= m_framesDone + k_frameSlack)
        return 0;
    int delay = Centiseconds(frames) - Centiseconds(static_cast<double>(m_framesDone));
    m_framesDone = static_cast<long>(std::ceil(frames));
    return delay > 0 ? delay : 0;
}

bool ClipRecording::Start(const std::string& path, int width, int height, std::string& error)
{
    return m_clip.Open(path, width, height, error);
}

bool ClipRecording::AfterFrame(double stepSeconds, const Capture& capture, std::string& error)
{
    // Held at the clip's length, so the last step cannot run past it.
    m_seconds = std::min(m_seconds + stepSeconds, m_length);
    int delay = m_timer.FrameDue(m_seconds);
    // The capture runs only when a frame is due; a step that ends no frame succeeds without one.
    return delay == 0 || m_clip.AddFrame(capture(), delay, error);
}

bool ClipRecording::Finish(const Capture& capture, std::string& error)
{
    int delay = m_timer.LastFrame(m_seconds);
    if (delay > 0 && !m_clip.AddFrame(capture(), delay, error))
        return false;
    // With no time recorded LastFrame gives 0 as well, so the file would hold a header and no
    // image.
    if (m_clip.FrameCount() == 0)
    {
        m_clip.Abandon();
        error = "the clip has no frame: the world took no step";
        return false;
    }
    return m_clip.Finish(error);
}

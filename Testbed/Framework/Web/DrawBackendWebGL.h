#pragma once

// The web page's renderer back end: what it needs from the frame driver besides the renderer's
// batches (DrawBackend.h), which DebugDraw::Flush hands it once the scene has drawn, under the
// panel.
namespace DrawBackendWebGL
{
// Compiles the shaders and makes the buffers; false, with a message, if WebGL2 refuses.
bool Init();
// The window's size in pixels, which the text's placement depends on.
void SetWindowSize(int width, int height);
} // namespace DrawBackendWebGL

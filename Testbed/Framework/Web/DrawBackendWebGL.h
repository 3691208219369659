#pragma once

// The web page's renderer back end collects each frame's drawing in batches; the frame driver
// draws them once the scene has drawn, under the panel.
namespace DrawBackendWebGL
{
// Compiles the shaders and makes the buffers; false, with a message, if WebGL2 refuses.
bool Init();
// The window's size in pixels, which the text's placement depends on.
void SetWindowSize(int width, int height);
// Draws and empties the batches: filled shapes, then lines, then points, then the text.
void Flush();
} // namespace DrawBackendWebGL

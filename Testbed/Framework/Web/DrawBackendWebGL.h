#pragma once

// The web page's renderer back end collects each frame's drawing in batches; the frame driver
// draws them once the scene has drawn, under the panel.
namespace DrawBackendWebGL
{
// Compiles the shaders and makes the buffers; false, with a message, if WebGL2 refuses.
bool Init();
// The window's size in pixels, which the text's placement depends on.
void SetWindowSize(int width, int height);
// Drawing-buffer pixels per window pixel: the page draws at the screen's pixel density.
void SetPixelScale(float x, float y);
// Empties the batches before a frame's drawing.
void Clear();
// Draws the batches, keeping them for a frame that draws nothing new: filled shapes, then lines,
// then points, then the text.
void Flush();
} // namespace DrawBackendWebGL

#pragma once

#include <box2d/box2d.h>

class DrawBatch;

// The GL underneath the renderer: OpenGL vertex arrays in the native window, WebGL2 buffers on
// the web page. Each platform links one implementation. The renderer calls it only once a window
// exists (DebugDraw::EnableGL), so headless programs never reach it.
namespace DrawBackend
{
// The scene viewport in window pixels (origin at the bottom left) and the world rectangle it
// shows.
void SetView(int x, int y, int width, int height, const b2Vec2& lower, const b2Vec2& upper);
// Draws a batch in the view last set: the fills with their alpha blended, then each width's
// lines, each size's points (square, opaque) and the text, and leaves blending off, the line
// width and point size at 1 and the matrices as they were.
void Draw(const DrawBatch& batch);
} // namespace DrawBackend

// Camera utilities shared by the render paths: pixel rectangles turned into device viewports.
#pragma once

class Rectf;

// x and y rounded; width and height so that the far edges round the same way.
void RectfToViewport(const Rectf& rect, int viewport[4]);

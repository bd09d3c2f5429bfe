// Pixel rectangles around the camera: rounding a float rectangle to a device viewport and
// flipping it for devices whose window origin is at the top.
#pragma once

class GfxDevice;
class Rectf;

// Position rounded to the nearest pixel; the size is what reaches the rounded far edge.
void RectfToViewport(const Rectf& rect, int viewport[4]);
// Flips the rectangle vertically unless the device draws with OpenGL's bottom-up coordinates
// (and does not invert its projection) or a render texture is active.
void FlipScreenRectIfNeeded(const GfxDevice& device, int viewport[4]);

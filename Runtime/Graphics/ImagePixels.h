// Pixel access on images in memory: one pixel read or written with a wrap mode, rectangular
// blocks read or written as float colours, bilinear sampling, and premultiplied alpha. Reads of
// DXT images decode only the blocks they touch.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

class ColorRGBA32;
class ColorRGBAf;
class ImageReference;

// Texture code logs the same words for the same failures.
extern const char* const kUnsupportedSetPixelOpFormatMessage;
extern const char* const kUnsupportedGetPixelOpFormatMessage;

// `data` is the first byte of a width x height image of format with tight rows. Coordinates
// outside the image wrap (Repeat, 0) or clamp (any other wrap mode).
ColorRGBA32 GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, int x, int y);
void SetImagePixel(ImageReference& image, int x, int y, int wrapMode, const ColorRGBAf& color);
// Fills blockWidth x blockHeight colours, row by row; false (logged) for a bad rectangle or format.
bool GetImagePixelBlock(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* colors);
bool SetImagePixelBlock(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, int pixelCount, const ColorRGBAf* colors);
// u and v run from 0 to 1 across the image, without a half-pixel offset.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, int wrapMode, float u, float v);
void Premultiply(ImageReference& image);

// Wraps a coordinate into 0 to size - 1.
int RepeatCoordinate(int coordinate, int size);
int ClampCoordinate(int coordinate, int size);

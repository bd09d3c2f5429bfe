// Frames compared with reference pictures kept in Tests/Fixtures. A reference is made once with
// this renderer and checked by eye; KORVA_WRITE_REFERENCE_IMAGES=1 writes it again from the frame
// after a deliberate change of what the test draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Tests/Framework/PngPixels.h"

struct ReferenceTolerance
{
    // A pixel differs when one of its colour channels is further off than this: llvmpipe rounds a
    // channel differently here and there and moves an edge by a pixel.
    int channel;
    // At most this share of the pixels may differ.
    double differingShare;
    // The mean difference per channel over the whole frame stays below this.
    double meanDifference = 256.0;
};

// A device read-back (4 bytes a pixel, the bottom row first) as a picture.
PngPixels PixelsFromReadback(const uint8_t* rgba, int width, int height);

// Whether the frame matches Tests/Fixtures/<fixtureName> within the tolerance. A frame that does
// not is written beside the test programs as <fixtureName without .png>-actual.png for a look.
::testing::AssertionResult MatchesReferenceImage(const PngPixels& frame, const std::string& fixtureName, const ReferenceTolerance& tolerance);

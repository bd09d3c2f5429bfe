/*
 * Turns a rendered frame into a top-down RGB picture and compares it with a stored PNG. The caller
 * converts the read-back first, then passes the picture to the matcher, which may rewrite the
 * reference, loads it, checks the sizes and counts differences against the tolerance. A missing
 * reference or a failed comparison also saves the frame in the build folder.
 */
#include "Tests/Framework/ReferenceImage.h"

#include <cstdlib>
#include <cstring>

#include "Tests/Framework/TestBuildFolder.h"

namespace
{
bool WritePng(const PngPixels& picture, const std::string& path)
{
    // libpng's simplified API needs the struct zeroed, with its version set, before use. The row
    // stride of 0 passed below means tightly packed rows.
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)picture.width;
    image.height = (png_uint_32)picture.height;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

std::string WithoutExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

PngPixels PixelsFromReadback(const uint8_t* rgba, int width, int height)
{
    PngPixels picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize((size_t)width * height * 3);
    for (int r = 0; r < height; ++r)
    {
        for (int c = 0; c < width; ++c)
        {
            const uint8_t* from = rgba + ((size_t)r * width + c) * 4;
            // Rows are flipped and alpha is dropped: with height 4, source row 0 lands in row 3.
            uint8_t* to = &picture.rgb[((size_t)(height - 1 - r) * width + c) * 3];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return picture;
}

::testing::AssertionResult MatchesReferenceImage(const PngPixels& frame, const std::string& fixtureName, const ReferenceTolerance& tolerance)
{
    const std::string referencePath = SourceTreePath("Tests/Fixtures/" + fixtureName);
    const char* rewrite = getenv("KORVA_WRITE_REFERENCE_IMAGES");
    // The rewrite happens before the read below, so the comparison then runs against the new file.
    if (rewrite != nullptr && std::string(rewrite) == "1" && !WritePng(frame, referencePath))
        return ::testing::AssertionFailure() << "could not write " << referencePath;

    const std::string actualPath = TestBuildFolder() + "/" + WithoutExtension(fixtureName) + "-actual.png";
    PngPixels reference;
    if (!ReadPng(referencePath, reference))
    {
        WritePng(frame, actualPath);
        return ::testing::AssertionFailure() << "no reference image " << referencePath << "; the frame is in " << actualPath;
    }
    if (reference.width != frame.width || reference.height != frame.height)
        return ::testing::AssertionFailure() << fixtureName << " is " << reference.width << " x " << reference.height << ", the frame " << frame.width << " x " << frame.height;

    int differing = 0;
    double totalDifference = 0.0;
    // Equal dimensions were checked above, so one index serves both pictures.
    for (size_t i = 0; i < frame.rgb.size(); i += 3)
    {
        int largest = 0;
        for (int c = 0; c < 3; ++c)
        {
            const int difference = std::abs((int)frame.rgb[i + c] - (int)reference.rgb[i + c]);
            largest = difference > largest ? difference : largest;
            totalDifference += difference;
        }
        // The worst channel decides, so a pixel counts once; with a tolerance of 8, a difference
        // of 8 passes and 9 counts.
        differing += largest > tolerance.channel ? 1 : 0;
    }
    const int pixels = frame.width * frame.height;
    const double meanDifference = frame.rgb.empty() ? 0.0 : totalDifference / (double)frame.rgb.size();
    // The share limit is inclusive, the mean limit exclusive: for 3072 pixels and a share of 0.01,
    // 30 differing pixels pass and 31 fail.
    if (differing > pixels * tolerance.differingShare || meanDifference >= tolerance.meanDifference)
    {
        WritePng(frame, actualPath);
        return ::testing::AssertionFailure() << differing << " of " << pixels << " pixels differ from " << fixtureName << " by more than " << tolerance.channel
                                             << ", mean difference " << meanDifference << "; the frame is in " << actualPath;
    }
    return ::testing::AssertionSuccess();
}

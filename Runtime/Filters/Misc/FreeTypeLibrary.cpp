// The FreeType library of the process and the bitmap glyphs are converted into.
#include "Runtime/Filters/Misc/FreeTypeLibrary.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
FT_Library g_ftLib = nullptr;
// Goes up on a successful start and again in every Cleanup, so a start, a stop and a restart give
// 1, 2 and 3. A failed start leaves it alone.
uint32_t gLibraryGeneration = 0;
FT_Bitmap g_bitmap8bpp;
bool gBitmapMade = false;
}

bool FreeTypeLibrary::Initialize()
{
    if (g_ftLib != nullptr)
        return true;
    if (FT_Init_FreeType(&g_ftLib) != 0)
    {
        g_ftLib = nullptr;
        ErrorString("Could not initialize FreeType");
        return false;
    }
    ++gLibraryGeneration;
    return true;
}

void FreeTypeLibrary::Cleanup()
{
    // The bitmap's buffer was allocated through the library, so it has to be released before
    // FT_Done_FreeType ends that library.
    if (gBitmapMade && g_ftLib != nullptr)
        FT_Bitmap_Done(g_ftLib, &g_bitmap8bpp);
    gBitmapMade = false;
    if (g_ftLib != nullptr)
        FT_Done_FreeType(g_ftLib);
    g_ftLib = nullptr;
    // Faces opened until now went with the library.
    ++gLibraryGeneration;
}

FT_Library FreeTypeLibrary::Get()
{
    return g_ftLib;
}

uint32_t FreeTypeLibrary::GetGeneration()
{
    return gLibraryGeneration;
}

FT_Bitmap& FreeTypeLibrary::GetConversionBitmap()
{
    if (!gBitmapMade)
    {
        // FT_Bitmap_Init only resets the struct and needs no library. Running it again on a used
        // bitmap would drop the pointer to its buffer, hence the flag.
        FT_Bitmap_Init(&g_bitmap8bpp);
        gBitmapMade = true;
    }
    return g_bitmap8bpp;
}

int StyleFromFaceFlags(long styleFlags)
{
    int style = 0;
    // A face that is both bold and italic gives 3.
    if ((styleFlags & FT_STYLE_FLAG_BOLD) != 0)
        style |= 1;
    if ((styleFlags & FT_STYLE_FLAG_ITALIC) != 0)
        style |= 2;
    return style;
}

// The text-mesh cache; no text is laid out yet, so the cache stays empty.
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"

void TextMeshGenerator2::GarbageCollect()
{
}

void TextMeshGenerator2::Flush()
{
}

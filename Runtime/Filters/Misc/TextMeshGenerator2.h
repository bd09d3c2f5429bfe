// TextMeshGenerator2: the cache of generated text meshes; meshes unused for a while are freed.
#pragma once

class TextMeshGenerator2
{
public:
    static void GarbageCollect();
    static void Flush();
};

// One entry of the threaded activation queue: an object read on the loading thread, waiting for
// the main thread to register and wake it.
#pragma once

#include <cstdint>

class Object;
class TypeTree;

struct ThreadedAwakeData
{
    int32_t instanceID = 0;
    // The type tree the object was read with, as the reader reported it (not owned).
    TypeTree* oldType = nullptr;
    // Null when reading produced no object.
    Object* object = nullptr;
    // Read with the tolerant reader because the stored layout differs from the class's.
    bool safeLoaded = false;
    // The loading thread has read the object and run its thread-side wake-up.
    bool completed = false;
};

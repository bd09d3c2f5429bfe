// Entry point of every test program: GoogleTest over the engine runtime, with the memory
// manager's allocators set up as the player sets them up.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

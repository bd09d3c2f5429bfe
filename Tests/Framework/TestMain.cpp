// Entry point of every test program: GoogleTest over the engine runtime, with the memory
// manager's allocators set up as the player sets them up.
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/AddressSanitizer.h"

#if KORVA_ADDRESS_SANITIZER
#include <dlfcn.h>

// Mesa's software driver keeps what it sets up once in its own globals. Closing the last EGL
// display unloads the driver, and the leak check at exit then reports that memory as lost. The
// address build keeps the driver loaded for the whole run, as a player keeps its context.
static void KeepSoftwareGLDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
}
#endif

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
#if KORVA_ADDRESS_SANITIZER
    KeepSoftwareGLDriverLoaded();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

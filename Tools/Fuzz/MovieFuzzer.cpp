// libFuzzer target of movie playback: every input is a movie texture's stored Ogg data, loaded
// (streams, headers, decoders), sized, played for up to 64 frames of a clock that moves 50 ms
// a frame, and stopped, which loads it again. No device exists, so nothing is uploaded; the
// pictures are still converted into the texture's image. Log output is dropped.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/MovieTexture.h"

namespace
{
MovieTexture* gMovie = nullptr;
double gClock = 0.0;
int gNullFile = -1;
int gStandardError = -1;

bool DropLogEntry(LogType, const char*, va_list)
{
    return false;
}

double FuzzClock()
{
    return gClock;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    SetLogEntryHandler(&DropLogEntry);
    // The header search's end-of-file message goes to the standard error stream, which is
    // libFuzzer's own between inputs.
    gNullFile = open("/dev/null", O_WRONLY | O_CLOEXEC);
    gStandardError = dup(2);
    RegisterAllClasses();
    Object::InitializeAllClasses();
    GetGraphicsCaps().npot = 0;
    SetTimeSinceStartupSource(&FuzzClock);
    gMovie = static_cast<MovieTexture*>(Object::Produce(kMovieTextureClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    gMovie->Reset();
    return 0;
}

static void PlayMovie(const uint8_t* data, size_t size)
{
    gMovie->SetMovieData(data, size);
    gMovie->TryLoadMovie();
    if (!gMovie->IsMovieOpen())
        return;
    gMovie->GetMoviePlayback().SetLoop(size > 0 && (data[size - 1] & 1) != 0);
    gMovie->Play();
    for (int frame = 0; frame < 64 && gMovie->IsPlaying(); ++frame)
    {
        gClock += 0.05;
        gMovie->Update();
    }
    gMovie->Stop();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fflush(stderr);
    if (gNullFile >= 0)
        dup2(gNullFile, 2);
    PlayMovie(data, size);
    fflush(stderr);
    if (gStandardError >= 0)
        dup2(gStandardError, 2);
    return 0;
}

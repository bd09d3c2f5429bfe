// OpenAL Soft's ALSA backend lists and opens devices through libasound, which prints its own
// messages to the standard error: on a machine without a sound card every start of the player
// would print a page of them. The kit reports a device that cannot open through its results and
// the engine logs that once, so libasound's own messages go nowhere.
#include <alsa/asoundlib.h>

#include "External/AudioKit/AudioKitInternal.h"

#include <mutex>

namespace
{
void DropDeviceLibraryMessage(const char*, int, const char*, int, const char*, ...)
{
}
}

namespace AudioKit
{
void QuietDeviceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(DropDeviceLibraryMessage); });
}
}

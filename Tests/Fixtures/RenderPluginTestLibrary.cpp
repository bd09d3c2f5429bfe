// A native rendering plug-in for the plug-in tests: it writes every call it gets into a text that
// the test reads back, and reports render events to a listener the test may install, so that
// they can be placed among the device's own calls.
#include <cstdio>
#include <cstring>

extern "C" {

static char gTrace[4096];
static void (*gListener)(const char* line) = nullptr;

static void Record(const char* line)
{
    const size_t used = strlen(gTrace);
    snprintf(gTrace + used, sizeof(gTrace) - used, "%s;", line);
    if (gListener != nullptr)
        gListener(line);
}

__attribute__((visibility("default"))) void KorvaSetGraphicsDevice(void* device, int deviceType, int eventType)
{
    char line[64];
    snprintf(line, sizeof(line), "device %s %d %d", device != nullptr ? "set" : "null", deviceType, eventType);
    Record(line);
}

__attribute__((visibility("default"))) void KorvaRenderEvent(int eventID)
{
    char line[32];
    snprintf(line, sizeof(line), "event %d", eventID);
    Record(line);
}

__attribute__((visibility("default"))) const char* KorvaTestPluginTrace()
{
    return gTrace;
}

__attribute__((visibility("default"))) void KorvaTestPluginSetListener(void (*listener)(const char* line))
{
    gListener = listener;
}
}

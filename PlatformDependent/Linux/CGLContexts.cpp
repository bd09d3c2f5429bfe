// The context calls: attribute lists are read into a request, and each call goes to the backing
// that made the object. The backing is chosen when the first object is made and kept while any
// of its pixel formats or contexts is alive.
#include "PlatformDependent/Linux/CGLContexts.h"

#include <cstdlib>

#include "PlatformDependent/Linux/DisplayServices.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The explicit choice made through SelectGLContextBacking, null for the default. Besides naming
// the backing, a non-null value turns off the EGL fallback in OpenBackingForNewObject.
GLContextBackingInterface* gSelectedBacking = nullptr;
// The backing of the live objects, null when there are none.
GLContextBackingInterface* gOpenBacking = nullptr;
// Both counts must reach zero before the backing closes, so a context keeps it open after its
// pixel format is gone.
int gLiveContexts = 0;
int gLivePixelFormats = 0;
// Each thread has its own, so the tests against it below speak only of the calling thread.
thread_local CGLContextObj tCurrentContext = nullptr;

// Opens the backing for a new object; the default choice falls back to EGL when SDL2 finds no
// display it can use.
GLContextBackingInterface* OpenBackingForNewObject()
{
    // Reusing the open one also makes a fallback stick: once EGL stepped in, later objects go to
    // EGL without trying the first choice again.
    if (gOpenBacking != nullptr)
        return gOpenBacking;
    GLContextBackingInterface* backing = &GetGLContextBacking();
    if (!backing->Open())
    {
        // An explicit selection is not quietly replaced, and when EGL itself failed there is
        // nothing else to try.
        if (gSelectedBacking != nullptr || backing == &GetEGLContextBacking())
            return nullptr;
        printf_console("GLContext: %s has no display, using EGL\n", backing->GetName());
        backing = &GetEGLContextBacking();
        if (!backing->Open())
            return nullptr;
    }
    // Set only after Open succeeded, so a failed attempt leaves null and the next object tries
    // afresh.
    gOpenBacking = backing;
    return backing;
}

// Takes the counter to lower, which the caller must have raised before. The backing may close in
// here, so whatever needs it has to be done first. With one format and one context, destroying the
// format leaves 0 and 1 and nothing closes; destroying the context then closes the backing.
void ReleaseObject(int& liveCount)
{
    --liveCount;
    if (gLiveContexts == 0 && gLivePixelFormats == 0 && gOpenBacking != nullptr)
    {
        gOpenBacking->Close();
        gOpenBacking = nullptr;
    }
}

// Reads an attribute list; false for a code it does not know.
bool ReadAttributes(const CGLPixelFormatAttribute* attributes, GLPixelRequest& request)
{
    // The list ends at 0. Attributes with a value step the cursor onto it inside the switch, and
    // the loop then steps past it: in { kCGLPFAColorSize, 24, kCGLPFADoubleBuffer, 0 } the 24 is
    // never read as a code.
    for (const CGLPixelFormatAttribute* cursor = attributes; *cursor != 0; ++cursor)
    {
        switch (*cursor)
        {
            case kCGLPFADoubleBuffer: request.doubleBuffer = true; break;
            case kCGLPFAFullScreen: request.fullScreen = true; break;
            case kCGLPFANoRecovery: break;
            case kCGLPFAPBuffer: request.pixelBuffer = true; break;
            case kCGLPFAColorSize: request.colorBits = *++cursor; break;
            case kCGLPFADepthSize: request.depthBits = *++cursor; break;
            case kCGLPFAStencilSize: request.stencilBits = *++cursor; break;
            case kCGLPFASamples: request.samples = *++cursor; break;
            // The value is stepped over and dropped here; the sample count comes from
            // kCGLPFASamples alone.
            case kCGLPFASampleBuffers: ++cursor; break;
            case kCGLPFADisplayMask: ++cursor; break;
            case kCGLPFARendererID: request.software = *++cursor == kCGLRendererGenericFloatID; break;
            default: return false;
        }
        // Reached when a value was 0, which cannot be told from the end of the list. Stopping here
        // keeps the loop from stepping past the terminator of a list cut short.
        if (*cursor == 0)
            return false;
    }
    return true;
}
}

// The open backing comes before the selection, so that callers get the one the live objects really
// use. Nothing is opened here.
GLContextBackingInterface& GetGLContextBacking()
{
    if (gOpenBacking != nullptr)
        return *gOpenBacking;
    if (gSelectedBacking != nullptr)
        return *gSelectedBacking;
    if (IsBatchmode() || !HasDisplayServer())
        return GetEGLContextBacking();
    return GetSDLContextBacking();
}

bool SelectGLContextBacking(GLContextBackingInterface* backing)
{
    // Selecting the open backing again is allowed. Null differs from it, so going back to the
    // default is refused too until the last object is gone.
    if (gOpenBacking != nullptr && backing != gOpenBacking)
    {
        ErrorString("GLContext: the context backing cannot change while its contexts exist");
        return false;
    }
    gSelectedBacking = backing;
    return true;
}

int GetLiveGLContextCount()
{
    return gLiveContexts;
}

// Display 3 gives 8. From 32 on the shift would be undefined for a 32-bit value, so those numbers
// get the main display's bit.
uint32_t CGDisplayIDToOpenGLDisplayMask(uint32_t displayID)
{
    // One display per X screen or EGL device: display n is bit n, the main display bit 0.
    return displayID < 32 ? 1u << displayID : 1u;
}

// The outputs are cleared before the list is read, so a refused list or a missing display leaves a
// null format and a count of 0.
CGLError CGLChoosePixelFormat(const CGLPixelFormatAttribute* attributes, CGLPixelFormatObj* pixelFormat, int32_t* formatCount)
{
    if (pixelFormat == nullptr || attributes == nullptr)
        return kCGLBadAddress;
    *pixelFormat = nullptr;
    if (formatCount != nullptr)
        *formatCount = 0;
    GLPixelRequest request;
    if (!ReadAttributes(attributes, request))
        return kCGLBadAttribute;
    // The software renderer is chosen when the driver loads, so before the display opens.
    if (request.software && gOpenBacking == nullptr)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    GLContextBackingInterface* backing = OpenBackingForNewObject();
    if (backing == nullptr)
        return kCGLBadDisplay;
    CGLPixelFormatRecord* record = KORVA_NEW(CGLPixelFormatRecord, kMemGfxDevice);
    record->backing = backing;
    record->request = request;
    record->native = nullptr;
    // Counted before the backing is asked, so that a failure can go through ReleaseObject: if this
    // was the only object, the count goes 0, 1, 0 and the backing just opened closes again.
    ++gLivePixelFormats;
    const CGLError error = backing->ChoosePixelFormat(*record);
    if (error != kCGLNoError)
    {
        // DestroyPixelFormat is not called on this path, so a backing that fails must clean up its
        // own part of the record.
        KORVA_DELETE(record, kMemGfxDevice);
        ReleaseObject(gLivePixelFormats);
        return error;
    }
    *pixelFormat = record;
    if (formatCount != nullptr)
        *formatCount = 1;
    return kCGLNoError;
}

CGLError CGLDestroyPixelFormat(CGLPixelFormatObj pixelFormat)
{
    if (pixelFormat == nullptr)
        return kCGLBadPixelFormat;
    // The order matters: the backing frees its part while the record exists, and ReleaseObject
    // comes last because it may close the backing.
    pixelFormat->backing->DestroyPixelFormat(*pixelFormat);
    KORVA_DELETE(pixelFormat, kMemGfxDevice);
    ReleaseObject(gLivePixelFormats);
    return kCGLNoError;
}

CGLError CGLCreateContext(CGLPixelFormatObj pixelFormat, CGLContextObj share, CGLContextObj* context, int width, int height)
{
    if (context == nullptr)
        return kCGLBadAddress;
    *context = nullptr;
    if (pixelFormat == nullptr)
        return kCGLBadPixelFormat;
    // Contexts can share only within one backing, since the backing is handed both records.
    if (share != nullptr && share->backing != pixelFormat->backing)
        return kCGLBadMatch;
    CGLContextRecord* record = KORVA_NEW(CGLContextRecord, kMemGfxDevice);
    record->backing = pixelFormat->backing;
    record->native = nullptr;
    record->drawable = nullptr;
    record->view = nullptr;
    // Sizes below one are raised to one: 0 by -5 becomes 1 by 1.
    record->width = width > 0 ? width : 1;
    record->height = height > 0 ? height : 1;
    record->swapInterval = 0;
    ++gLiveContexts;
    const CGLError error = record->backing->CreateContext(*pixelFormat, share, *record);
    if (error != kCGLNoError)
    {
        KORVA_DELETE(record, kMemGfxDevice);
        ReleaseObject(gLiveContexts);
        return error;
    }
    *context = record;
    return kCGLNoError;
}

CGLError CGLDestroyContext(CGLContextObj context)
{
    if (context == nullptr)
        return kCGLBadContext;
    // Unbound first, or this thread would keep a pointer to the deleted record, which
    // CGLGetProcAddress would then follow.
    if (tCurrentContext == context)
    {
        context->backing->MakeCurrent(nullptr);
        tCurrentContext = nullptr;
    }
    // The record is deleted whatever the backing answers, so the context must not be used again
    // even when an error is returned.
    const CGLError error = context->backing->DestroyContext(*context);
    KORVA_DELETE(context, kMemGfxDevice);
    ReleaseObject(gLiveContexts);
    return error;
}

CGLError CGLSetCurrentContext(CGLContextObj context)
{
    if (context == nullptr)
    {
        // The backing to tell is found through the current context; with none current there is
        // nothing to unbind and the call still succeeds.
        if (tCurrentContext != nullptr)
            tCurrentContext->backing->MakeCurrent(nullptr);
        tCurrentContext = nullptr;
        return kCGLNoError;
    }
    // On failure the thread's current context stays recorded as it was.
    const CGLError error = context->backing->MakeCurrent(context);
    if (error != kCGLNoError)
        return error;
    tCurrentContext = context;
    return kCGLNoError;
}

CGLContextObj CGLGetCurrentContext()
{
    return tCurrentContext;
}

CGLError CGLSetParameter(CGLContextObj context, CGLContextParameter parameter, const int32_t* value)
{
    if (context == nullptr)
        return kCGLBadContext;
    // The swap interval is the only parameter known; 0 is accepted, negative values are not.
    if (parameter != kCGLCPSwapInterval || value == nullptr || *value < 0)
        return kCGLBadValue;
    // Recorded only once the backing accepted it, so CGLGetParameter, which reads the record
    // without asking the backing, reports the last accepted interval, or 0 before any.
    const CGLError error = context->backing->SetSwapInterval(*context, *value);
    if (error == kCGLNoError)
        context->swapInterval = *value;
    return error;
}

CGLError CGLGetParameter(CGLContextObj context, CGLContextParameter parameter, int32_t* value)
{
    if (context == nullptr)
        return kCGLBadContext;
    if (parameter != kCGLCPSwapInterval || value == nullptr)
        return kCGLBadValue;
    *value = context->swapInterval;
    return kCGLNoError;
}

CGLError CGLSetView(CGLContextObj context, void* view)
{
    if (context == nullptr)
        return kCGLBadContext;
    return context->backing->AttachView(*context, view);
}

CGLError CGLFlushDrawable(CGLContextObj context)
{
    if (context == nullptr)
        return kCGLBadContext;
    // The context need not be this thread's current one as far as this layer checks.
    return context->backing->FlushDrawable(*context);
}

const char* CGLErrorString(CGLError error)
{
    switch (error)
    {
        case kCGLNoError: return "no error";
        case kCGLBadAttribute: return "invalid pixel format attribute";
        case kCGLBadPixelFormat: return "invalid pixel format";
        case kCGLBadContext: return "invalid context";
        case kCGLBadDrawable: return "invalid drawable";
        case kCGLBadDisplay: return "invalid display";
        case kCGLBadValue: return "invalid numerical value";
        case kCGLBadMatch: return "invalid share context";
        case kCGLBadAddress: return "invalid pointer";
        case kCGLBadAlloc: return "invalid memory allocation";
    }
    // Reached by values outside the enumerators above, so the result is never null.
    return "unknown error";
}

void* CGLGetProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The current context's backing answers first; without one, the lookup goes to the backing
    // GetGLContextBacking picks, which this call does not open.
    if (tCurrentContext != nullptr)
        return tCurrentContext->backing->GetProcAddress(name);
    return GetGLContextBacking().GetProcAddress(name);
}

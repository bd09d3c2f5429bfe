// The rendering-context calls the OpenGL back end makes (choose a pixel format, create a context
// that shares with another, make it current, swap interval, flush, destroy, error text, entry-point
// look-up), over one of two backings: EGL without a window for headless and batch runs, SDL2's
// GL contexts (GLX) when there is a display. One backing serves a process at a time, since the
// contexts of the two cannot share objects.
#pragma once

#include <cstdint>

typedef int32_t CGLPixelFormatAttribute;
typedef int32_t CGLContextParameter;
typedef struct CGLPixelFormatRecord* CGLPixelFormatObj;
typedef struct CGLContextRecord* CGLContextObj;

// Pixel format attribute codes; each that has a value is followed by it in a list ended by 0.
enum
{
    kCGLPFADoubleBuffer = 5,
    kCGLPFAColorSize = 8,
    kCGLPFADepthSize = 12,
    kCGLPFAStencilSize = 13,
    kCGLPFAFullScreen = 54,
    kCGLPFASampleBuffers = 55,
    kCGLPFASamples = 56,
    kCGLPFARendererID = 70,
    kCGLPFANoRecovery = 72,
    kCGLPFADisplayMask = 84,
    kCGLPFAPBuffer = 90
};

enum
{
    kCGLRendererGenericFloatID = 0x00020400,
    kCGLCPSwapInterval = 222
};

enum CGLError
{
    kCGLNoError = 0,
    kCGLBadAttribute = 10000,
    kCGLBadPixelFormat = 10002,
    kCGLBadContext = 10004,
    kCGLBadDrawable = 10005,
    kCGLBadDisplay = 10006,
    kCGLBadValue = 10008,
    kCGLBadMatch = 10009,
    kCGLBadAddress = 10014,
    kCGLBadAlloc = 10016
};

// What a pixel format attribute list asks for.
struct GLPixelRequest
{
    int colorBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    int samples = 0;
    bool doubleBuffer = false;
    bool fullScreen = false;
    bool pixelBuffer = false;
    // The software renderer was named.
    bool software = false;
};

struct CGLPixelFormatRecord
{
    class GLContextBackingInterface* backing;
    GLPixelRequest request;
    // The backing's own format (an EGL configuration); may be null.
    void* native;
};

struct CGLContextRecord
{
    class GLContextBackingInterface* backing;
    // The backing's context and drawable (EGL context and surface, GL context and hidden window).
    void* native;
    void* drawable;
    int width;
    int height;
    int swapInterval;
    // The window the context draws into instead of its own drawable (a view's); null for none.
    void* view;
};

// One way of making contexts. The two real ones are below; tests wrap one to make it fail.
class GLContextBackingInterface
{
public:
    virtual ~GLContextBackingInterface() {}
    virtual const char* GetName() const = 0;
    // Opens the display connection on first use; false, logged, when there is none.
    virtual bool Open() = 0;
    // Closes it; only called when no context of the backing is left.
    virtual void Close() = 0;
    virtual CGLError ChoosePixelFormat(CGLPixelFormatRecord& format) = 0;
    virtual void DestroyPixelFormat(CGLPixelFormatRecord& format) = 0;
    // Fills `context` (native and drawable) from the format, sharing objects with `share`.
    virtual CGLError CreateContext(const CGLPixelFormatRecord& format, const CGLContextRecord* share, CGLContextRecord& context) = 0;
    virtual CGLError DestroyContext(CGLContextRecord& context) = 0;
    // Null makes no context current.
    virtual CGLError MakeCurrent(const CGLContextRecord* context) = 0;
    virtual CGLError SetSwapInterval(CGLContextRecord& context, int interval) = 0;
    virtual CGLError FlushDrawable(CGLContextRecord& context) = 0;
    virtual void* GetProcAddress(const char* name) = 0;
    // Draws into the window from now on (null: into the context's own drawable again); a backing
    // without windows refuses.
    virtual CGLError AttachView(CGLContextRecord&, void*) { return kCGLBadDrawable; }
};

GLContextBackingInterface& GetEGLContextBacking();
GLContextBackingInterface& GetSDLContextBacking();

// The backing the next context is made with: the selected one, else EGL in batch mode or without
// a display, else SDL2 (EGL when SDL2 cannot open the display).
GLContextBackingInterface& GetGLContextBacking();
// Chooses the backing (null: choose again by the rule above); refused (false, logged) while a
// context of another backing exists.
bool SelectGLContextBacking(GLContextBackingInterface* backing);
// The number of contexts the backing has made and not destroyed.
int GetLiveGLContextCount();

// The display mask of a display identifier (0: the main display).
uint32_t CGDisplayIDToOpenGLDisplayMask(uint32_t displayID);

CGLError CGLChoosePixelFormat(const CGLPixelFormatAttribute* attributes, CGLPixelFormatObj* pixelFormat, int32_t* formatCount);
CGLError CGLDestroyPixelFormat(CGLPixelFormatObj pixelFormat);
// The drawable stands for the window's view: an off-screen buffer or a hidden window of the size.
CGLError CGLCreateContext(CGLPixelFormatObj pixelFormat, CGLContextObj share, CGLContextObj* context, int width = 1, int height = 1);
// The backing's display connection closes with its last context.
CGLError CGLDestroyContext(CGLContextObj context);
CGLError CGLSetCurrentContext(CGLContextObj context);
// The context made current on this thread through CGLSetCurrentContext; null for none.
CGLContextObj CGLGetCurrentContext();
CGLError CGLSetParameter(CGLContextObj context, CGLContextParameter parameter, const int32_t* value);
CGLError CGLGetParameter(CGLContextObj context, CGLContextParameter parameter, int32_t* value);
CGLError CGLFlushDrawable(CGLContextObj context);
const char* CGLErrorString(CGLError error);
// The view's window becomes the context's drawable (a Cocoa context's setView:); null detaches.
CGLError CGLSetView(CGLContextObj context, void* view);
// The address of a GL entry point from the backing's look-up; null when it has none.
void* CGLGetProcAddress(const char* name);

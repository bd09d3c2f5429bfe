// The SDL2 backing of the context calls: GL contexts over GLX, each on a hidden window of its
// size that stands for the view it draws into. A context shares with another by being made
// while that one is current.
#include "PlatformDependent/Linux/CGLContexts.h"

#include <SDL2/SDL.h>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The window a context draws into: its view's when it has one, else its own hidden one.
SDL_Window* DrawingWindow(const CGLContextRecord& context)
{
    return (SDL_Window*)(context.view != nullptr ? context.view : context.drawable);
}

class SDLContextBacking : public GLContextBackingInterface
{
public:
    const char* GetName() const override { return "SDL2"; }

    bool Open() override
    {
        if (m_Open)
            return true;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            printf_console("GLContext: SDL2 video: %s\n", SDL_GetError());
            return false;
        }
        m_Open = true;
        return true;
    }

    void Close() override
    {
        if (!m_Open)
            return;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_Open = false;
    }

    // SDL2 matches the visual when the window is made; the request is kept until then.
    CGLError ChoosePixelFormat(CGLPixelFormatRecord& format) override
    {
        const GLPixelRequest& request = format.request;
        if (request.colorBits <= 0 || request.depthBits < 0 || request.stencilBits < 0 || request.samples < 0)
            return kCGLBadPixelFormat;
        return kCGLNoError;
    }

    void DestroyPixelFormat(CGLPixelFormatRecord&) override {}

    CGLError CreateContext(const CGLPixelFormatRecord& format, const CGLContextRecord* share, CGLContextRecord& context) override
    {
        const GLPixelRequest& request = format.request;
        const int channel = request.colorBits >= 24 ? 8 : request.colorBits >= 16 ? 5 : 1;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.colorBits >= 32 ? 8 : 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffer ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share != nullptr ? 1 : 0);

        SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, context.width, context.height,
            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr)
        {
            printf_console("GLContext: SDL2 window: %s\n", SDL_GetError());
            return kCGLBadPixelFormat;
        }
        // Creating a context makes it current; the caller's current context comes back after.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
        if (share != nullptr && SDL_GL_MakeCurrent((SDL_Window*)share->drawable, (SDL_GLContext)share->native) != 0)
        {
            SDL_DestroyWindow(window);
            return kCGLBadMatch;
        }
        SDL_GLContext created = SDL_GL_CreateContext(window);
        SDL_GL_MakeCurrent(previousContext != nullptr ? previousWindow : nullptr, previousContext);
        if (created == nullptr)
        {
            printf_console("GLContext: SDL2 context: %s\n", SDL_GetError());
            SDL_DestroyWindow(window);
            return kCGLBadContext;
        }
        context.native = created;
        context.drawable = window;
        return kCGLNoError;
    }

    CGLError DestroyContext(CGLContextRecord& context) override
    {
        SDL_GL_DeleteContext((SDL_GLContext)context.native);
        SDL_DestroyWindow((SDL_Window*)context.drawable);
        return kCGLNoError;
    }

    CGLError MakeCurrent(const CGLContextRecord* context) override
    {
        if (context == nullptr)
            return SDL_GL_MakeCurrent(nullptr, nullptr) == 0 ? kCGLNoError : kCGLBadContext;
        return SDL_GL_MakeCurrent(DrawingWindow(*context), (SDL_GLContext)context->native) == 0 ? kCGLNoError : kCGLBadContext;
    }

    CGLError SetSwapInterval(CGLContextRecord& context, int interval) override
    {
        // The interval belongs to the context's drawable, so it is set with the context current.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
        const bool switched = previousContext != (SDL_GLContext)context.native;
        if (switched && SDL_GL_MakeCurrent(DrawingWindow(context), (SDL_GLContext)context.native) != 0)
            return kCGLBadContext;
        // A driver without swap control keeps its own pacing; the interval is still recorded.
        SDL_GL_SetSwapInterval(interval);
        if (switched)
            SDL_GL_MakeCurrent(previousContext != nullptr ? previousWindow : nullptr, previousContext);
        return kCGLNoError;
    }

    CGLError FlushDrawable(CGLContextRecord& context) override
    {
        if (SDL_GL_GetCurrentContext() != (SDL_GLContext)context.native)
            return kCGLBadContext;
        SDL_GL_SwapWindow(DrawingWindow(context));
        return kCGLNoError;
    }

    // A window whose visual the context cannot draw into is refused; the context is left as it was.
    CGLError AttachView(CGLContextRecord& context, void* view) override
    {
        SDL_GLContext current = SDL_GL_GetCurrentContext();
        SDL_Window* currentWindow = SDL_GL_GetCurrentWindow();
        if (view != nullptr && SDL_GL_MakeCurrent((SDL_Window*)view, (SDL_GLContext)context.native) != 0)
        {
            printf_console("GLContext: SDL2 view: %s\n", SDL_GetError());
            SDL_GL_MakeCurrent(current != nullptr ? currentWindow : nullptr, current);
            return kCGLBadDrawable;
        }
        context.view = view;
        if (current == (SDL_GLContext)context.native)
            SDL_GL_MakeCurrent(DrawingWindow(context), current);
        else
            SDL_GL_MakeCurrent(current != nullptr ? currentWindow : nullptr, current);
        return kCGLNoError;
    }

    void* GetProcAddress(const char* name) override { return m_Open ? SDL_GL_GetProcAddress(name) : nullptr; }

private:
    bool m_Open = false;
};

SDLContextBacking gSDLBacking;
}

GLContextBackingInterface& GetSDLContextBacking()
{
    return gSDLBacking;
}

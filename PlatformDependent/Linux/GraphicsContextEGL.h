// OpenGL contexts over EGL without a window: a master context that is never displayed and
// that every other context shares with, and the main context the device draws into, backed by
// an off-screen buffer. Mesa gives both on the surfaceless platform, so no display is needed.
#pragma once

struct GraphicsContextHandle
{
    void* context = nullptr;
    void* surface = nullptr;

    bool IsValid() const { return context != nullptr; }
};

// A context of the given buffer size sharing with the master context (made first when needed);
// an invalid handle, logged, when EGL cannot give one.
GraphicsContextHandle MakeNewContext(int width, int height);
bool ActivateGraphicsContext(GraphicsContextHandle context);
void SetMainGraphicsContext(GraphicsContextHandle context);
GraphicsContextHandle GetMainGraphicsContext();
GraphicsContextHandle GetMasterGraphicsContext();
bool IsMasterGraphicsContextValid();
// Shows the context's back buffer (for an off-screen buffer: ends the frame's drawing).
void PresentContextGL(GraphicsContextHandle context);
// Release the main context and then the master context with the display connection.
void DestroyMainContextGL();
void CleanupMasterContext();

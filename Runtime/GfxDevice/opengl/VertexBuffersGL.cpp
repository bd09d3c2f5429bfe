// The bound-buffer cache of the OpenGL vertex buffers.
#include "Runtime/GfxDevice/opengl/VertexBuffersGL.h"

#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"

namespace
{
unsigned int s_BoundVertexBuffer = 0;
unsigned int s_BoundIndexBuffer = 0;
}

void BindARBVertexBuffer(unsigned int name)
{
    // The skip holds only while binds go through this cache: binding 7 twice reaches GL once.
    if (name == s_BoundVertexBuffer)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, name);
    s_BoundVertexBuffer = name;
}

void BindARBIndexBuffer(unsigned int name)
{
    if (name == s_BoundIndexBuffer)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    s_BoundIndexBuffer = name;
}

void UnbindVertexBuffersGL()
{
    // Neither call consults the cache, so GL ends at 0 whatever was cached.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    s_BoundVertexBuffer = 0;
    s_BoundIndexBuffer = 0;
}

void ForgetDeletedBufferGL(unsigned int name)
{
    // GL itself resets the binding to 0 when a bound buffer is deleted, so 0 matches the context.
    if (s_BoundVertexBuffer == name)
        s_BoundVertexBuffer = 0;
    if (s_BoundIndexBuffer == name)
        s_BoundIndexBuffer = 0;
}

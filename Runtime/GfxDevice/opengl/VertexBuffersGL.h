// The OpenGL vertex buffers' process-wide helpers: the cache of the buffers bound to the vertex
// and index targets, which mirrors the one context the device draws on.
#pragma once

// Bind only when the name differs from the cached one.
void BindARBVertexBuffer(unsigned int name);
void BindARBIndexBuffer(unsigned int name);
// Binds no vertex and no index buffer, so client-side arrays are read from memory.
void UnbindVertexBuffersGL();
// A deleted buffer must not stay in the cache: a new buffer may get its name.
void ForgetDeletedBufferGL(unsigned int name);

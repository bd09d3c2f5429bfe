// DrawUtil: drawing one submesh of a mesh, one sprite or procedural geometry straight through
// the device, for renderers, the script API and the GUI.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"

class ChannelAssigns;
class ComputeBuffer;
class Mesh;
class Quaternionf;
class Sprite;
class VBO;
class Vector3f;

namespace DrawUtil
{
// One submesh, or every submesh for -1, with the object transform; the matrices are restored.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh);
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh);
// One submesh from the mesh's shared vertex buffer with whatever matrices are set.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMesh);
// One submesh from the given buffer; a submesh past the last is the last (so -1 is the last);
// a mesh without submeshes draws nothing.
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subMesh, unsigned int);
void DrawSpriteRaw(const ChannelAssigns& channels, Sprite& sprite, const ColorRGBAf& color);
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
// The draw's vertex and instance counts come from the buffer at the byte offset; it needs a
// compute device and a buffer that has its device resource.
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBuffer* bufferWithArgs, unsigned int argsOffset);
// Each component clamped to 0..1, times 255 plus a half; red and blue exchanged when the
// device's vertex colours are swizzled.
ColorRGBA32 ConvertSpriteColor(const ColorRGBAf& color);
}

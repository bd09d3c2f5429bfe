// GPUSkinningInfo: what a device that skins on the GPU keeps for one skinned renderer: the buffer
// the skinned vertices go to and the layout of the source vertices it reads. A device that skins
// on the GPU makes these (CreateGPUSkinningInfo) and may keep more in a class of its own.
#pragma once

#include <cstdint>

class VBO;

class GPUSkinningInfo
{
public:
    virtual ~GPUSkinningInfo() {}

    VBO* GetDestVBO() const { return m_DestVBO; }
    void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    int GetVertexCount() const { return m_VertexCount; }
    void SetVertexCount(int count) { m_VertexCount = count; }
    uint32_t GetChannelMap() const { return m_ChannelMap; }
    void SetChannelMap(uint32_t channels) { m_ChannelMap = channels; }
    int GetStride() const { return m_Stride; }
    void SetStride(int stride) { m_Stride = stride; }
    int GetBonesPerVertex() const { return m_BonesPerVertex; }
    void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }

private:
    VBO* m_DestVBO = nullptr;
    int m_VertexCount = 0;
    uint32_t m_ChannelMap = 0;
    int m_Stride = 0;
    int m_BonesPerVertex = 0;
};

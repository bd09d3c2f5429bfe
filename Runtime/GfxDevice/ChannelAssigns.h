// ChannelAssigns: which shader channel of a mesh feeds which vertex component of the device when
// a pass draws, and whether every component is fed by its default channel (then the device can
// take the fixed-function arrays as they are).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns
{
public:
    ChannelAssigns();

    void Bind(ShaderChannel source, VertexComponent target);
    // The source map keeps the channel's bit: another component may still read it.
    void Unbind(VertexComponent target);
    void MergeWith(const ChannelAssigns& other);
    void RecalculateIsDirectlyWired();

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    bool IsEmpty() const { return m_TargetMap == 0; }
    bool IsDirectlyWired() const { return m_DirectlyWired; }
    // The channel feeding the component, or kShaderChannelNone.
    ShaderChannel GetSourceForTarget(VertexComponent target) const { return (ShaderChannel)m_Channels[target]; }

    // The directly-wired flag follows from the rest and takes no part.
    bool operator==(const ChannelAssigns& other) const;
    bool operator!=(const ChannelAssigns& other) const { return !(*this == other); }

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    int8_t m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};

// True when the component is where the channel goes without any remapping.
bool IsDirectlyWiredChannel(ShaderChannel source, VertexComponent target);

// The channel-to-component record of a draw.
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

namespace
{
// Records which mesh channel feeds which vertex component and whether all bindings match the
// default pairs in this table. Bind and Unbind keep the per-component channels, the two bit maps
// and the directly-wired flag in step, and MergeWith goes through Bind.
const VertexComponent kDefaultComponentOfChannel[kShaderChannelCount] = {
    kVertexCompVertex, kVertexCompNormal, kVertexCompColor, kVertexCompTexCoord0, (VertexComponent)(kVertexCompTexCoord0 + 1), (VertexComponent)(kVertexCompTexCoord0 + 2)
};
}

bool IsDirectlyWiredChannel(ShaderChannel source, VertexComponent target)
{
    return source >= 0 && source < kShaderChannelCount && kDefaultComponentOfChannel[source] == target;
}

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    // memset writes single bytes, which suits this array because its entries are int8_t.
    memset(m_Channels, kShaderChannelNone, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    if (source < 0 || source >= kShaderChannelCount || target < 0 || target >= kVertexCompCount)
        return;
    m_Channels[target] = (int8_t)source;
    m_TargetMap |= 1u << target;
    m_SourceMap |= 1u << source;
    // One remapped component is enough to clear the flag, so a later default binding need not be
    // looked at.
    if (m_DirectlyWired)
        m_DirectlyWired = IsDirectlyWiredChannel(source, target);
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    m_TargetMap &= ~(1u << target);
    m_Channels[target] = kShaderChannelNone;
    // The removed binding may have been the only remapped one, so the flag can become true again.
    RecalculateIsDirectlyWired();
}

// Where both records bind a component, the other one's channel wins.
void ChannelAssigns::MergeWith(const ChannelAssigns& other)
{
    for (int target = 0; target < kVertexCompCount; ++target)
        if ((other.m_TargetMap & (1u << target)) != 0)
            Bind((ShaderChannel)other.m_Channels[target], (VertexComponent)target);
}

void ChannelAssigns::RecalculateIsDirectlyWired()
{
    // A record without bindings counts as directly wired.
    m_DirectlyWired = true;
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        const ShaderChannel source = (ShaderChannel)m_Channels[target];
        if (source != kShaderChannelNone && !IsDirectlyWiredChannel(source, (VertexComponent)target))
        {
            m_DirectlyWired = false;
            return;
        }
    }
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return m_SourceMap == other.m_SourceMap && m_TargetMap == other.m_TargetMap && memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
}

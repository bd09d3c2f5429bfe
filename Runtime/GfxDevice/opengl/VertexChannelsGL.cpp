// Client arrays of the fixed-function pipeline and numbered attributes, with the enabled state
// of each component shadowed so that a draw with the same channels switches nothing.
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"

#include <cstdio>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Differs from both 0 and 1, so each of the two comparisons in ActivateChannelsGL sees a mismatch
// and issues the switch.
enum { kChannelUnknown = 255 };

// Bit n stands for component n having been given data since the last clear. ActivateChannelsGL
// compares it with the shadow array below.
uint32_t s_EnabledTargetsMask = 0;
// Unknown until the device invalidates its state at creation.
uint8_t s_EnabledVertexComps[kVertexCompCount] = {};

// Both tables are indexed by shader channel and have to stay in step: entry 2, for example, is
// four unsigned bytes, entry 3 two floats.
const int kDefaultChannelSizes[kShaderChannelCount] = { 3, 3, 4, 2, 2, 4 };
const GLenum kDefaultChannelTypes[kShaderChannelCount] = { GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT };
// Indexed by the channel format, so the order has to follow that enumeration; the range check in
// SetChannelDataGL keeps the index within the table.
const GLenum kChannelFormatTypes[] = { GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE };

// Indexed by distance from kVertexCompVertex, so the order has to match the component enumeration.
const GLenum kClientArrays[] = { GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY };

void SwitchClientArray(int component, bool enable)
{
    if (component <= kVertexCompNormal)
    {
        const GLenum array = kClientArrays[component - kVertexCompVertex];
        if (enable)
            glEnableClientState(array);
        else
            glDisableClientState(array);
    }
    else if (component <= kVertexCompTexCoord7)
    {
        // With one coordinate set the client unit never changes from unit 0.
        if (GetGraphicsCaps().maxTexCoords > 1)
            glClientActiveTexture(GL_TEXTURE0 + (component - kVertexCompTexCoord0));
        if (enable)
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        else
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    else
    {
        const GLuint attribute = (GLuint)(component - kVertexCompAttrib0);
        if (enable)
            glEnableVertexAttribArray(attribute);
        else
            glDisableVertexAttribArray(attribute);
    }
}

// The components that have GL arrays on this driver, in switching order.
template<typename Visit>
void ForEachArrayComponent(Visit visit)
{
    // The driver's limits are capped at 8 and 16 because the component enumeration has no more
    // texture units or attributes. With a limit of 4 units, components above kVertexCompTexCoord3
    // are never switched.
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (int component = kVertexCompVertex; component <= kVertexCompNormal; ++component)
        visit(component);
    for (int unit = 0; unit < caps.maxTexCoords && unit < 8; ++unit)
        visit(kVertexCompTexCoord0 + unit);
    for (int attribute = 0; attribute < caps.maxVertexAttribs && attribute < 16; ++attribute)
        visit(kVertexCompAttrib0 + attribute);
}
}

void ClearActiveChannelsGL()
{
    // The shadow of what GL has enabled is left alone: the next activation needs it to find the
    // arrays that must go off.
    s_EnabledTargetsMask = 0;
}

void InvalidateChannelStateGL()
{
    for (uint8_t& state : s_EnabledVertexComps)
        state = kChannelUnknown;
}

void SetChannelDataGL(ShaderChannel channel, VertexComponent component, const void* data, int stride)
{
    // An ignored channel leaves its bit unset, so ActivateChannelsGL switches off an array that an
    // earlier draw had enabled.
    if (data == nullptr || channel < 0 || channel >= kShaderChannelCount)
        return;
    // GL ties the pointer to the vertex buffer bound at this moment, so the buffer has to be bound
    // before the data is set.
    SetVertexComponentData(component, kDefaultChannelSizes[channel], kDefaultChannelTypes[channel], stride, data);
    s_EnabledTargetsMask |= 1u << component;
}

void SetChannelDataGL(const ChannelInfo& channel, const StreamInfo* streams, VertexComponent component, const uint8_t* base)
{
    const StreamInfo& stream = streams[channel.stream];
    unsigned int format = channel.format;
    if (format > kChannelFormatByte)
    {
        ErrorString("Unknown channel format!");
        // After the error the channel is still set, read as floats, which keeps the table index
        // below in range.
        format = kChannelFormatFloat;
    }
    // Colours are always four bytes, whatever dimension the channel claims.
    const int size = format == kChannelFormatColor ? 4 : channel.dimension;
    // With a stream offset of 64 and a channel offset of 12, the component starts at base + 76.
    SetVertexComponentData(component, size, kChannelFormatTypes[format], stream.stride, base + stream.offset + channel.offset);
    s_EnabledTargetsMask |= 1u << component;
}

void SetVertexComponentData(VertexComponent component, int size, unsigned int type, int stride, const void* pointer)
{
    // Normals pass no size because GL fixes it at three. Numbered attributes are normalised, so a
    // colour byte of 255 reaches the shader as 1.0.
    if (component == kVertexCompVertex)
        glVertexPointer(size, type, stride, pointer);
    else if (component == kVertexCompColor)
        glColorPointer(size, type, stride, pointer);
    else if (component == kVertexCompNormal)
        glNormalPointer(type, stride, pointer);
    else if (component == kVertexCompTexCoord)
        printf_console("Warning: unspecified texcoord bound\n");
    else if (component >= kVertexCompTexCoord0 && component <= kVertexCompTexCoord7)
    {
        if (GetGraphicsCaps().maxTexCoords >= 2)
            glClientActiveTexture(GL_TEXTURE0 + (component - kVertexCompTexCoord0));
        glTexCoordPointer(size, type, stride, pointer);
    }
    else if (component >= kVertexCompAttrib0 && component <= kVertexCompAttrib15)
        glVertexAttribPointer(component - kVertexCompAttrib0, size, type, GL_TRUE, stride, pointer);
}

void ActivateChannelsGL()
{
    // All disables first, then the enables, each in component order.
    ForEachArrayComponent([](int component) {
        // Going from vertex and colour to vertex and normal, this pass switches colour off, the
        // next switches normal on, and vertex costs no call. In the unknown state, an unused array
        // is switched off once here.
        if ((s_EnabledTargetsMask & (1u << component)) == 0 && s_EnabledVertexComps[component] != 0)
        {
            SwitchClientArray(component, false);
            s_EnabledVertexComps[component] = 0;
        }
    });
    ForEachArrayComponent([](int component) {
        if ((s_EnabledTargetsMask & (1u << component)) != 0 && s_EnabledVertexComps[component] != 1)
        {
            SwitchClientArray(component, true);
            // Recorded right after the switch, so an identical next draw finds mask and shadow
            // equal.
            s_EnabledVertexComps[component] = 1;
        }
    });
}

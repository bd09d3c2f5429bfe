// The fixed-function vertex arrays and numbered attributes: points each vertex component at its
// data and switches exactly the needed client arrays on before a draw. The enabled state is
// process-wide and mirrors the one context the device draws on.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Forgets the components given data; called before a draw's data is set.
void ClearActiveChannelsGL();
// Every client array's state becomes unknown, so the next activation switches each once.
void InvalidateChannelStateGL();
// Points the component at data of the channel's default layout; a null pointer sets nothing.
void SetChannelDataGL(ShaderChannel channel, VertexComponent component, const void* data, int stride);
// Points the component at base + stream offset + channel offset with the stream's stride.
void SetChannelDataGL(const ChannelInfo& channel, const StreamInfo* streams, VertexComponent component, const uint8_t* base);
void SetVertexComponentData(VertexComponent component, int size, unsigned int type, int stride, const void* pointer);
// Brings the client-array enables in line with the components given data.
void ActivateChannelsGL();

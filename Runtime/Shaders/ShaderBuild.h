// Helpers of building the runtime shader from the parse tree: render-state values converted from
// their parsed form, and the lists of property names that the built passes read.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/ShaderStateValues.h"

class ChannelAssigns;
struct PropertyNamesSet;

namespace Tintcraft
{
struct ParserBindChannels;
struct ParserFloatValue;
struct ParserVectorValue;

// A constant, or the property it names (whose value then starts at 0).
FloatVal ConvertParserFloatVal(const ParserFloatValue& value);
// The whole-vector property when one is named, else four converted components.
VectorVal ConvertParserVectorVal(const ParserVectorValue& value);
// The parsed bindings as the draw's channel assignment.
void ChannelAssignsFromParsedChannels(const ParserBindChannels& parsed, ChannelAssigns& out);

// A property name joins the sorted set (its size counted once) and the list (once); built-in
// names and -1 join neither.
void AddPropertyToArray(dynamic_array<int32_t>& list, PropertyNamesSet* names, int32_t name, int size);
// A whole-vector name with 16 bytes, else each component's name with 4.
void AddVectorPropertyToArray(dynamic_array<int32_t>& list, PropertyNamesSet* names, const ParserVectorValue& value);
}

// The keyword texts and the one-time fill of their IDs.
#include "Runtime/kinetra/generic/stringtable.h"

#include <mutex>

#include "Runtime/kinetra/generic/crc32.h"

namespace kinetra
{
namespace
{
// In eString order; stored curve attributes and value names are the IDs of these exact texts.
const char* const kKeywordTexts[] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W",
    "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax", "In", "Out",
    "RangeA", "RangeB", "RangeC", "RangeD", "RangeE",
    "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE",
    "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight",
    "SrcRefX", "DstRefX", "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO",
    "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime",
    "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight",
    "TransitionTime", "BlendWeight", "StateWeight", "StabilizeFeet", "RootX",
    "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR",
    "ComputeSource", "LookAt", "LeftFootX", "RightFootX",
    "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
    "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ",
    "RootSpeedT", "RootSpeedQ", "RootStableT", "RootStableQ",
    "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX", "RightFootSafeX",
    "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW",
    "ScaleX", "ScaleY", "ScaleZ", "DynamicCurve",
};
static_assert(sizeof(kKeywordTexts) / sizeof(kKeywordTexts[0]) == eLastString, "one text per keyword");

Keyword gKeywordTable[eLastString];
std::once_flag gKeywordTableFilled;

void FillKeywordTable()
{
    for (int i = 0; i < eLastString; ++i)
        gKeywordTable[i] = Keyword { 0, nullptr };
    for (int i = 0; i < eLastString; ++i)
        gKeywordTable[i] = Keyword { processCRC32(kKeywordTexts[i]), kKeywordTexts[i] };
}
}

const Keyword* ReserveKeywordTable()
{
    std::call_once(gKeywordTableFilled, FillKeywordTable);
    return gKeywordTable;
}

uint32_t CRCKey(eString index)
{
    return ReserveKeywordTable()[index].m_ID;
}
}

// The keyword table: the fixed names that the runtime and its loaders refer to by index
// (kinetra::eString), with their name IDs, computed once on first use.
#pragma once

#include <cstdint>

namespace kinetra
{
enum eString
{
    eT, eQ, eS, eA, eB, eC, eD, eE, eX, eY, eZ, eW,
    eResult, eMin, eMax, eValue, eMinMin, eMinMax, eMaxMin, eMaxMax, eIn, eOut,
    eRangeA, eRangeB, eRangeC, eRangeD, eRangeE,
    eWeightA, eWeightB, eWeightC, eWeightD, eWeightE,
    eOutA, eOutB, eOutC, eOutD, eOutE,
    eNum, eDen, eRem, eDampTime, eDeltaTime, ePreviousValue, eGravityWeight,
    eSrcRefX, eDstRefX, eSrcPivotX, eDstPivotX, eRefWeight, ePivotWeight, eXI, eXO,
    eCondition, eStateTime, eStateSpeed, eStateExitTime, eDoTransition, eNextStateStartTime,
    eTransitionDuration, eTransitionOffset, eTransitionStartTime, eStateMachineWeight,
    eTransitionTime, eBlendWeight, eStateWeight, eStabilizeFeet, eRootX,
    eLeftFootWeightT, eLeftFootWeightR, eRightFootWeightT, eRightFootWeightR,
    eComputeSource, eLookAt, eLeftFootX, eRightFootX,
    eLeftFootSpeedT, eLeftFootSpeedQ, eRightFootSpeedT, eRightFootSpeedQ,
    eLeftFootStableT, eLeftFootStableQ, eRightFootStableT, eRightFootStableQ,
    eRootSpeedT, eRootSpeedQ, eRootStableT, eRootStableQ,
    eLeftFootProjX, eRightFootProjX, ePlantFeet, eLeftFootSafeX, eRightFootSafeX,
    ePositionX, ePositionY, ePositionZ, eQuaternionX, eQuaternionY, eQuaternionZ, eQuaternionW,
    eScaleX, eScaleY, eScaleZ, eDynamicCurve,
    eLastString
};

struct Keyword
{
    uint32_t m_ID;
    const char* m_Text;
};

// The table of eLastString keywords in eString order, filled on the first call; callers on other
// threads wait for that fill, and the table is read-only afterwards.
const Keyword* ReserveKeywordTable();
// The name ID of a keyword.
uint32_t CRCKey(eString index);
}

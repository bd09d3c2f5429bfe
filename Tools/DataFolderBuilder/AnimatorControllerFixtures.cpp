// Controllers made in code for tests, benchmarks and data files: a constant built with the
// Kinetra Create functions that exercises every stored record, and a controller asset over it.
#include "Tools/DataFolderBuilder/AnimatorControllerFixtures.h"

#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerTestAccess.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace
{
// Parameter IDs shared by the value array, the conditions and the blend trees; a parameter is
// referred to by its ID, so all three must use the same constants.
const uint32_t kSpeed = 0x5BEED001, kTurn = 0x5BEED002, kGrounded = 0x5BEED003, kJump = 0x5BEED004, kCount = 0x5BEED005;
}

// Two layers over one machine (the second synchronised, motion set 1), a state with a 1D
// tree, one with a 2D tree, transitions with every condition mode and an any-state
// transition, and parameters of every type.
kinetra::animation::ControllerConstant* CreateSampleControllerConstant(kinetra::memory::Allocator& allocator)
{
    // Types and IDs are matched by position: the fifth entry makes kCount an integer. The count 5
    // below must follow both arrays.
    const uint32_t paramTypes[] = { kinetra::kFloatType, kinetra::kFloatType, kinetra::kBoolType, kinetra::kTriggerType, kinetra::kIntType };
    const uint32_t paramIDs[] = { kSpeed, kTurn, kGrounded, kJump, kCount };
    kinetra::ValueArrayConstant* values = kinetra::CreateValueArrayConstant(paramTypes, 5, allocator);
    // The array is created from the types alone, so the IDs are filled in afterwards.
    for (uint32_t i = 0; i < 5; ++i)
        values->m_ValueArray[i].m_ID = paramIDs[i];
    kinetra::ValueArray* defaults = kinetra::CreateValueArray(values, allocator);

    // One condition for each mode from 1 to 7, stored at index mode - 1. Mode 5 tests kSpeed, mode
    // 6 kCount and the others kGrounded; the value after the parameter is 0.25 times the mode, so
    // mode 5 gets 1.25.
    std::vector<kinetra::statemachine::ConditionConstant*> conditions;
    for (uint32_t mode = 1; mode <= 7; ++mode)
        conditions.push_back(kinetra::statemachine::CreateConditionConstant(mode, mode == 5 ? kSpeed : mode == 6 ? kCount : kGrounded, 0.25f * (float)mode, 0.5f, allocator));
    // The transitions take slices of the conditions: modes 1 to 4 lead to state 1 and modes 5 to 7
    // to state 0. The any-state transition uses mode 7 again, sharing that condition object with
    // toIdle.
    kinetra::statemachine::TransitionConstant* toRun = kinetra::statemachine::CreateTransitionConstant(conditions.data(), 4, 1, 0.2f, 0.1f, true, 11, 21, allocator);
    kinetra::statemachine::TransitionConstant* toIdle = kinetra::statemachine::CreateTransitionConstant(conditions.data() + 4, 3, 0, 0.3f, 0.0f, false, 12, 22, allocator);
    kinetra::statemachine::TransitionConstant* anyToIdle = kinetra::statemachine::CreateTransitionConstant(conditions.data() + 6, 1, 0, 0.1f, 0.0f, true, 13, 23, allocator);

    // Children are indices into the node array that follows: node 0 is the root, and nodes 1 and 2
    // are its leaves at thresholds 0 and 1.
    const uint32_t children1d[] = { 1, 2 };
    const float thresholds[] = { 0.0f, 1.0f };
    kinetra::animation::BlendTreeNodeConstant* nodes1d[] = { kinetra::animation::CreateBlendTreeNodeConstant(kSpeed, 2, children1d, thresholds, allocator),
        kinetra::animation::CreateBlendTreeNodeConstant(0, 1.0f, false, 0.0f, allocator), kinetra::animation::CreateBlendTreeNodeConstant(1, 1.0f, true, 0.5f, allocator) };
    // The same layout with three leaves, each placed at the position of the same index in the
    // plane of kSpeed and kTurn. The leaves' first arguments go on from the 1D tree's 0 and 1 with
    // 2, 3 and 4.
    const uint32_t children2d[] = { 1, 2, 3 };
    const Vector2f positions[] = { Vector2f(0, 1), Vector2f(-1, 0), Vector2f(1, 0) };
    kinetra::animation::BlendTreeNodeConstant* nodes2d[] = { kinetra::animation::CreateBlendTreeNodeConstant(kSpeed, kTurn, kinetra::animation::kBlend2dFreeformCartesian, 3, children2d, positions, allocator),
        kinetra::animation::CreateBlendTreeNodeConstant(2, 1.0f, false, 0.0f, allocator), kinetra::animation::CreateBlendTreeNodeConstant(3, 1.0f, false, 0.0f, allocator),
        kinetra::animation::CreateBlendTreeNodeConstant(4, 1.0f, false, 0.0f, allocator) };
    // Each state has one tree per motion set: the first for the base layer, the second for the
    // synchronised layer.
    kinetra::animation::BlendTreeConstant* idleTrees[] = { kinetra::animation::CreateBlendTreeConstant(nodes1d, 3, allocator), kinetra::animation::CreateBlendTreeConstant(0, allocator) };
    kinetra::animation::BlendTreeConstant* runTrees[] = { kinetra::animation::CreateBlendTreeConstant(nodes2d, 4, allocator), kinetra::animation::CreateBlendTreeConstant(1, allocator) };
    // The order fixes the indices the transitions lead to: 0 is the state with the 1D tree, 1 the
    // one with the 2D tree. Swapping them would send toRun and toIdle to the wrong states.
    kinetra::statemachine::StateConstant* states[] = {
        kinetra::statemachine::CreateStateConstant(&toRun, 1, 1.0f, true, false, 0.0f, idleTrees, 2, 0x1D1E, 0xA1D1E, 0, true, allocator),
        kinetra::statemachine::CreateStateConstant(&toIdle, 1, 1.5f, false, true, 0.25f, runTrees, 2, 0x0BAD, 0xA0BAD, 7, false, allocator) };
    // State 0 is the default, and the final 2 matches the two trees each state carries.
    kinetra::statemachine::StateMachineConstant* machine = kinetra::statemachine::CreateStateMachineConstant(states, 2, 0, &anyToIdle, 1, 2, allocator);

    // Both layers name machine 0, the only one, and differ in their motion set, 0 and 1.
    kinetra::animation::LayerConstant* layers[] = { kinetra::animation::CreateLayerConstant(0, 0, allocator), kinetra::animation::CreateLayerConstant(0, 1, allocator) };
    layers[0]->m_DefaultWeight = 1.0f;
    layers[0]->m_Binding = 0xBA5E;
    layers[0]->m_BodyMask = kinetra::human::FullBodyMask();
    layers[1]->m_DefaultWeight = 0.5f;
    layers[1]->m_Binding = 0x5C0C;
    layers[1]->m_SyncedLayerAffectsTiming = true;
    return kinetra::animation::CreateControllerConstant(2, layers, 1, &machine, values, defaults, allocator);
}

// Builds the sample constant in the caller's memory, hands it to the controller and then passes
// the layer and state names through the controller's name table. Nothing here frees the constant.
void FillSampleAnimatorController(AnimatorController& controller, kinetra::memory::Allocator& constantMemory)
{
    // Generous: the constant in memory outgrows its stored bytes.
    kinetra::animation::ControllerConstant* constant = CreateSampleControllerConstant(constantMemory);
    AnimatorControllerTestAccess::SetController(controller, constant, 16384);
    TOSVector& names = AnimatorControllerTestAccess::GetTOS(controller);
    // Both layer bindings now take what ProccessString returns for their names, replacing the
    // fixed numbers set when the constant was created.
    if (constant != nullptr)
    {
        constant->m_LayerArray[0]->m_Binding = ProccessString(names, "Base Layer");
        constant->m_LayerArray[1]->m_Binding = ProccessString(names, "Synced Layer");
    }
    // The state names need no constant, so they are processed even when it is null; their results
    // are not used.
    ProccessString(names, "Idle");
    ProccessString(names, "Run");
}

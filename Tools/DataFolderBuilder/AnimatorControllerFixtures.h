// Controllers made in code for data files, tests and benchmarks: a constant with two layers (one
// synchronised), 1D and 2D blend trees, transitions with every condition mode and parameters of
// every type.
#pragma once

class AnimatorController;

namespace kinetra
{
namespace animation
{
struct ControllerConstant;
}
namespace memory
{
class Allocator;
}
}

kinetra::animation::ControllerConstant* CreateSampleControllerConstant(kinetra::memory::Allocator& allocator);
// Gives a fresh controller the sample constant, taken from constantMemory (which must outlive the
// controller's use of it), a stored size that holds it, and the names of its layers and states.
void FillSampleAnimatorController(AnimatorController& controller, kinetra::memory::Allocator& constantMemory);

// One wake-up of many objects at once (a loaded file, an activation, a cloning). Objects that
// repeat work over their whole subtree when woken (a transform invalidates and notifies every
// descendant) do it once per batch: each batch has its own number, and a subtree already
// handled under the current number is not walked again. A batch opened inside another gets a
// number of its own and gives the outer one back when it ends.
#pragma once

#include <cstdint>

class AwakeBatchScope
{
public:
    AwakeBatchScope();
    ~AwakeBatchScope();
    AwakeBatchScope(const AwakeBatchScope&) = delete;
    AwakeBatchScope& operator=(const AwakeBatchScope&) = delete;

    // The number of the batch in progress, or a fresh one for a wake-up outside any batch.
    static uint32_t CurrentOrFresh();

private:
    uint32_t m_Outer;
};

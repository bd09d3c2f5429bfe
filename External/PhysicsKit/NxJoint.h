// A physics kit joint: a constraint between two actors that the kit may break when the force on
// it passes its limit, telling the scene's user notify. Joint kinds and their descriptors come
// with the joint classes; a joint carries its engine owner as user data.
#pragma once

class NxJoint
{
public:
    virtual ~NxJoint() = default;

    void* userData = nullptr;
};

// NxStream: the physics kit's byte-stream interface, through which cooked collision meshes are
// written and read back. Its byte, word and float operations come with the kit's own layer.
#pragma once

class NxStream
{
public:
    virtual ~NxStream() = default;
};

// Test support: an engine object's Transfer run directly with the streamed writer and reader,
// whose meta-flag argument is taken as a plain number as the object classes pass it.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace ObjectTransferTest
{
template<class Inner>
class NumericFlags : public Inner
{
public:
    template<class T>
    void Transfer(T& data, const char* name, int flags = 0)
    {
        Inner::Transfer(data, name, (TransferMetaFlags)flags);
    }
};

template<bool kSwap, class T>
dynamic_array<uint8_t> WriteObject(T& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    NumericFlags<StreamedBinaryWrite<kSwap> > write;
    write.Init(0, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    object.Transfer(write);
    EXPECT_TRUE(write.GetCache().CompleteWriting());
    return bytes;
}

// True when the read met no error and ended exactly at the end of the bytes.
template<bool kSwap, class T>
bool ReadObject(T& object, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    NumericFlags<StreamedBinaryRead<kSwap> > read;
    read.Init(0);
    read.GetCache().InitRead(source, 0, bytes.size());
    object.Transfer(read);
    const size_t end = read.GetCache().End();
    return !read.DidReadFail() && end == bytes.size();
}
}

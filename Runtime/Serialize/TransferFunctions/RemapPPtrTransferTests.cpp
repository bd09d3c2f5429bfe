// Tests of the reference remapper: every reference reaches the functor with the flags of its
// enclosing fields, reporting mode changes nothing, rewriting mode stores the answers.
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace
{
// Records every visit and answers with a table (unknown IDs unchanged).
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // Records the ID before looking up the answer, so visits holds what the field contained. An ID
    // without an entry comes back as it was, which makes rewriting store the same value again.
    int32_t GenerateInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back(std::make_pair(oldInstanceID, (int32_t)metaFlags));
        std::map<int32_t, int32_t>::const_iterator found = answers.find(oldInstanceID);
        return found != answers.end() ? found->second : oldInstanceID;
    }

    std::map<int32_t, int32_t> answers;
    std::vector<std::pair<int32_t, int32_t> > visits;
};

struct Holder
{
    DECLARE_SERIALIZE(Holder)
    PPtr<Object> m_Inner;
    KorvaStr m_Text = "text";
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Text);
        // The flag given here is joined with those already pushed by whoever transfers the Holder.
        transfer.TransferWithTypeString(m_Inner, "m_Inner", "PPtr<Object>", kMetaHiddenField);
    }
};

// Mixes values that cannot hold references with references held directly, in containers, as map
// keys and in a nested class. The order of the calls in Transfer fixes the order of the expected
// visits.
struct ManyReferences
{
    int m_Number = 5;
    Vector3f m_Position = Vector3f(1, 2, 3);
    PPtr<Object> m_Plain;
    std::vector<PPtr<Object> > m_List;
    Holder m_Holder;
    std::map<int, PPtr<Object> > m_ByNumber;
    std::map<PPtr<Object>, int> m_ByReference;
    std::set<PPtr<Object> > m_Set;
    ImmediatePtr<Object> m_Immediate;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Number);
        TRANSFER(m_Position);
        transfer.TransferWithTypeString(m_Plain, "m_Plain", "PPtr<Object>");
        TRANSFER(m_List);
        // The flag stays pushed while the whole Holder is transferred, so m_Inner is reported with
        // this flag and its own.
        transfer.Transfer(m_Holder, "m_Holder", kMetaStrongReference);
        TRANSFER(m_ByNumber);
        TRANSFER(m_ByReference);
        TRANSFER(m_Set);
        transfer.TransferWithTypeString(m_Immediate, "m_Immediate", "PPtr<Object>");
    }
};

// Each non-zero ID is used once, so a recorded visit points to exactly one field.
ManyReferences MakeReferences()
{
    ManyReferences references;
    references.m_Plain = 2;
    // The 0 in the middle checks that an empty reference is reported too and does not end the walk
    // over the list.
    references.m_List = { PPtr<Object>(4), PPtr<Object>(0), PPtr<Object>(6) };
    references.m_Holder.m_Inner = 8;
    references.m_ByNumber = { { 1, PPtr<Object>(10) } };
    references.m_ByReference = { { PPtr<Object>(12), 1 }, { PPtr<Object>(14), 2 } };
    references.m_Set = { PPtr<Object>(16) };
    references.m_Immediate.AssignInstanceID(18);
    return references;
}
}

TEST(RemapPPtrTransfer, ReportingVisitsEveryReferenceAndChangesNothing)
{
    ManyReferences references = MakeReferences();
    RecordingFunctor functor;
    // Each answer differs from its ID, so a store made by mistake in reporting mode would show in
    // the comparisons below.
    for (int32_t id = 2; id <= 18; id += 2)
        functor.answers[id] = id + 100;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    references.Transfer(transfer);

    // Neither m_Number, m_Position, m_Text nor the int halves of the two maps appear, because
    // RemapVisits is false for them. In m_ByReference the keys 12 and 14 are the references.
    const std::vector<std::pair<int32_t, int32_t> > expected = {
        { 2, 0 }, { 4, 0 }, { 0, 0 }, { 6, 0 }, { 8, kMetaStrongReference | kMetaHiddenField },
        { 10, 0 }, { 12, 0 }, { 14, 0 }, { 16, 0 }, { 18, 0 } };
    EXPECT_EQ(expected, functor.visits);

    const ManyReferences original = MakeReferences();
    EXPECT_EQ(original.m_Plain, references.m_Plain);
    EXPECT_EQ(original.m_List, references.m_List);
    EXPECT_EQ(original.m_Holder.m_Inner, references.m_Holder.m_Inner);
    EXPECT_EQ(original.m_ByNumber, references.m_ByNumber);
    EXPECT_EQ(original.m_ByReference, references.m_ByReference);
    EXPECT_EQ(original.m_Set, references.m_Set);
    EXPECT_EQ(18, references.m_Immediate.GetInstanceID());
    // Reporting needs the ID alone, so the pointer must still be unresolved afterwards.
    EXPECT_FALSE(references.m_Immediate.IsLoaded());
}

TEST(RemapPPtrTransfer, RewritingStoresEveryAnswer)
{
    ManyReferences references = MakeReferences();
    RecordingFunctor functor;
    // The answers for 12 and 14 reverse the order of the two map keys: 12 becomes 30 and 14
    // becomes 1. IDs 0 and 6 have no answer and must survive unchanged.
    functor.answers = { { 2, 102 }, { 4, 104 }, { 8, 108 }, { 10, 110 }, { 12, 30 }, { 14, 1 }, { 16, 116 }, { 18, 118 } };
    RemapPPtrTransfer transfer(kTransferSkipComponentLinks, true);
    transfer.SetGenerateIDFunctor(&functor);
    references.Transfer(transfer);

    EXPECT_EQ(102, references.m_Plain.GetInstanceID());
    EXPECT_EQ(std::vector<PPtr<Object> >({ PPtr<Object>(104), PPtr<Object>(0), PPtr<Object>(6) }), references.m_List);
    EXPECT_EQ(108, references.m_Holder.m_Inner.GetInstanceID());
    // The int key 1 is not a reference, so the entry is still found under it.
    EXPECT_EQ(110, references.m_ByNumber[1].GetInstanceID());
    // Rewritten keys take their new order.
    EXPECT_EQ((std::map<PPtr<Object>, int>({ { PPtr<Object>(1), 2 }, { PPtr<Object>(30), 1 } })), references.m_ByReference);
    EXPECT_EQ(std::set<PPtr<Object> >({ PPtr<Object>(116) }), references.m_Set);
    EXPECT_EQ(118, references.m_Immediate.GetInstanceID());
    EXPECT_FALSE(references.m_Immediate.IsLoaded());
    EXPECT_EQ(5, references.m_Number);
    EXPECT_EQ(KorvaStr("text"), references.m_Holder.m_Text);
}

TEST(RemapPPtrTransfer, NestedFieldsCombineTheirMetaFlags)
{
    RemapPPtrTransfer transfer(0, false);
    EXPECT_EQ(kNoTransferFlags, transfer.GetMetaFlags());
    transfer.PushMetaFlag(kMetaStrongReference);
    transfer.PushMetaFlag(kMetaHiddenField);
    // The second push stores the union with the first, not its own flag alone.
    EXPECT_EQ(0x41, (int)transfer.GetMetaFlags());
    transfer.AddMetaFlag((TransferMetaFlags)0x10000);
    EXPECT_EQ(0x10041, (int)transfer.GetMetaFlags());
    // The added 0x10000 went into the top entry, so this pop removes it together with the second
    // push.
    transfer.PopMetaFlag();
    EXPECT_EQ(kMetaStrongReference, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(kNoTransferFlags, transfer.GetMetaFlags());
    // The bottom entry stays.
    transfer.PopMetaFlag();
    EXPECT_EQ(kNoTransferFlags, transfer.GetMetaFlags());
}

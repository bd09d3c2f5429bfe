/*
 * Exercises names and the packed flag word on objects made by Object::Produce, each of which the
 * test destroys itself through DestroySingleObject. The first two tests set names and read them
 * back, on a class that stores one and on two that do not. The last test sets neighbouring bit
 * fields one after another, then reads the earlier ones again.
 */
#include "Runtime/BaseClasses/ObjectTestFixture.h"

#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

namespace
{
typedef ObjectRegistryFixture NamedObjects;
}

TEST_F(NamedObjects, KeepTheirNameAndDoNotReallocateForAnEqualOne)
{
    Object* mesh = Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    EXPECT_STREQ(mesh->GetName(), "");
    const char* longName = "a mesh name long enough to live on the heap";
    mesh->SetName(longName);
    EXPECT_STREQ(mesh->GetName(), longName);
    const char* stored = mesh->GetName();
    // The copy has the same text at another address, so only a comparison of the text can find the
    // names equal.
    const std::string sameText(longName);
    mesh->SetName(sameText.c_str());
    // EXPECT_EQ on two char pointers compares addresses, which shows that the stored buffer was
    // kept.
    EXPECT_EQ(mesh->GetName(), stored);
    mesh->SetName("other");
    EXPECT_STREQ(mesh->GetName(), "other");
    mesh->SetName(nullptr);
    EXPECT_STREQ(mesh->GetName(), "");
    DestroySingleObject(mesh);
}

TEST_F(NamedObjects, ObjectsWithoutANameAnswerTheEmptyString)
{
    Object* extension = Object::Produce(kEditorExtensionClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    extension->SetName("ignored");
    EXPECT_STREQ(extension->GetName(), "");
    DestroySingleObject(extension);
    // A component without a game object answers its class name and has nothing to rename.
    Object* transform = Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    transform->SetName("ignored");
    EXPECT_STREQ(transform->GetName(), "Transform");
    DestroySingleObject(transform);
}

TEST_F(NamedObjects, FlagWordKeepsLabelHideFlagsPersistenceAndClass)
{
    Object* mesh = Object::Produce(kMeshClassID, 0, MemLabelId(kMemGeometryId), kCreateOnMainThread);
    EXPECT_EQ(mesh->GetMemoryLabel().label, kMemGeometryId);
    EXPECT_EQ(mesh->GetHideFlags(), 0);
    // 0x1D is binary 11101 and the field holds four bits, so 0xD remains. Unmasked, the fifth bit
    // would land on bit 19, the persistent flag tested next.
    mesh->SetHideFlags(0x1D);
    EXPECT_EQ(mesh->GetHideFlags(), 0xD);
    EXPECT_FALSE(mesh->IsPersistent());
    mesh->SetIsPersistent(true);
    EXPECT_TRUE(mesh->IsPersistent());
    mesh->SetTemporaryFlag(true);
    EXPECT_TRUE(mesh->GetTemporaryFlag());
    // None of the bits disturbs the others.
    EXPECT_EQ(mesh->GetClassID(), kMeshClassID);
    EXPECT_EQ(mesh->GetMemoryLabel().label, kMemGeometryId);
    EXPECT_EQ(mesh->GetHideFlags(), 0xD);
    mesh->SetIsPersistent(false);
    DestroySingleObject(mesh);
}

// The component rule tables checked as data: required and conflicting classes of every named
// class and of classes derived from them, the classes allowed more than once, the recursive
// requirements and replacement.
#include "Runtime/Misc/ComponentRequirement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"

namespace
{
// Each test gets freshly built tables: SetUp destroys what is there and initializes again, and
// TearDown destroys the result. From the second test on, SetUp destroys tables that TearDown has
// already destroyed, so StaticDestroy must tolerate being called twice in a row.
class ComponentRequirementTables : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        // The tables are built from the classes registered now.
        ComponentRequirements::StaticDestroy();
        ComponentRequirements::StaticInitialize();
    }
    void TearDown() override
    {
        // The tables go before the base fixture is torn down, so none built from this test's
        // classes is left for the next test.
        ComponentRequirements::StaticDestroy();
        ObjectRegistryFixture::TearDown();
    }

    // Keeps the order of the set, so comparing with a list of names checks the ascending class ID
    // order as well as the contents.
    static std::vector<std::string> Names(const ComponentClassSet& classes)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < classes.size(); ++i)
            names.push_back(Object::ClassIDToString(classes[i]));
        return names;
    }
    // An unregistered name fails the test with that name but does not stop it, so the remaining
    // rows of a table are still checked.
    static int ID(const char* name)
    {
        const int classID = Object::StringToClassID(name);
        EXPECT_NE(classID, -1) << name;
        return classID;
    }
};

struct Rule
{
    const char* className;
    std::vector<std::string> classes;
};
}

// The query answers one level only. Joint is expected to give Rigidbody alone, although Rigidbody
// itself needs Transform; following the chain is left to FindAllRequiredComponentsRecursive. A
// derived class gives the same answer as its base, as HingeJoint does for Joint. The lists are
// compared unsorted, so they must be written in ascending class ID: Transform before Rigidbody2D.
TEST_F(ComponentRequirementTables, RequiredClassesInAscendingClassID)
{
    const std::vector<std::string> transform = { "Transform" };
    const Rule rules[] = {
        { "Renderer", transform }, { "MeshRenderer", transform }, { "SkinnedMeshRenderer", transform }, { "MeshFilter", transform },
        { "ParticleAnimator", transform }, { "EllipsoidParticleEmitter", transform }, { "WorldParticleCollider", transform },
        { "ParticleSystem", transform }, { "ParticleSystemRenderer", transform }, { "Camera", transform }, { "Light", transform },
        { "SpriteRenderer", transform }, { "Rigidbody", transform }, { "Rigidbody2D", transform }, { "Collider2D", transform },
        { "CircleCollider2D", transform }, { "Joint2D", { "Transform", "Rigidbody2D" } }, { "HingeJoint2D", { "Transform", "Rigidbody2D" } },
        { "SliderJoint2D", { "Transform", "Rigidbody2D" } }, { "GUIElement", transform }, { "GUIText", transform },
        { "AudioSource", transform }, { "AudioListener", transform }, { "AudioReverbZone", transform },
        { "AudioLowPassFilter", { "AudioBehaviour" } }, { "AudioEchoFilter", { "AudioBehaviour" } },
        { "AudioDistortionFilter", { "AudioBehaviour" } }, { "AudioReverbFilter", { "AudioBehaviour" } },
        { "AudioHighPassFilter", { "AudioBehaviour" } }, { "AudioChorusFilter", { "AudioBehaviour" } },
        { "TextMesh", { "Transform", "MeshRenderer" } }, { "Collider", transform }, { "BoxCollider", transform },
        { "Joint", { "Rigidbody" } }, { "HingeJoint", { "Rigidbody" } }, { "ConstantForce", { "Rigidbody" } },
        { "FlareLayer", { "Camera" } }, { "GUILayer", { "Camera" } }, { "Halo", transform }, { "Cloth", transform },
        { "InteractiveCloth", transform }, { "ClothRenderer", { "Transform", "InteractiveCloth" } },
        { "SkinnedCloth", { "Transform", "SkinnedMeshRenderer" } },
        { "Transform", {} }, { "MonoBehaviour", {} }, { "GameObject", {} },
    };
    for (const Rule& rule : rules)
    {
        SCOPED_TRACE(rule.className);
        EXPECT_EQ(Names(FindRequiredComponentsForComponent(ID(rule.className))), rule.classes);
    }
}

// Each conflict is listed from both sides, such as MeshFilter with SpriteRenderer and
// SpriteRenderer with MeshFilter. A derived class may be the one asked about, but the answer names
// the base classes: BoxCollider gives Collider2D, not CircleCollider2D.
TEST_F(ComponentRequirementTables, ConflictsRunBothWaysAndCoverDerivedClasses)
{
    const std::vector<std::string> against2D = { "Rigidbody2D", "Collider2D", "Joint2D" };
    const std::vector<std::string> against3D = { "Rigidbody", "Collider", "Joint", "ConstantForce" };
    const Rule rules[] = {
        { "MeshFilter", { "SpriteRenderer" } }, { "MeshRenderer", { "SpriteRenderer" } },
        { "SpriteRenderer", { "MeshRenderer", "MeshFilter" } },
        { "Rigidbody", against2D }, { "Collider", against2D }, { "BoxCollider", against2D }, { "Joint", against2D },
        { "HingeJoint", against2D }, { "ConstantForce", against2D },
        { "Rigidbody2D", against3D }, { "Collider2D", against3D }, { "CircleCollider2D", against3D }, { "Joint2D", against3D },
        { "Renderer", {} }, { "SkinnedMeshRenderer", {} }, { "Transform", {} },
    };
    for (const Rule& rule : rules)
    {
        SCOPED_TRACE(rule.className);
        // The rows are written in reading order, while the query answers in ascending class ID, so
        // a copy is sorted by ID first. A new row can therefore list its classes in any order.
        std::vector<std::string> expected = rule.classes;
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) { return ID(a.c_str()) < ID(b.c_str()); });
        EXPECT_EQ(Names(FindConflictingComponents(ID(rule.className))), expected);
    }
}

// Permission does not climb to a base class: BoxCollider may appear more than once but Collider
// may not, and MonoBehaviour may but Behaviour may not. Nor do siblings share it, as HingeJoint2D
// and SliderJoint2D show.
TEST_F(ComponentRequirementTables, MultipleInclusionIsForTheListedClassesOnly)
{
    const char* const allowed[] = { "SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "HingeJoint", "FixedJoint", "CharacterJoint",
        "ConfigurableJoint", "SpringJoint", "AudioSource", "OffMeshLink", "Skybox", "MonoBehaviour", "NetworkView", "BoxCollider",
        "SphereCollider", "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D" };
    for (const char* name : allowed)
        EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ID(name))) << name;
    const char* const once[] = { "Collider", "SliderJoint2D", "WheelCollider", "TerrainCollider", "CharacterController", "Transform",
        "Joint2D", "Behaviour", "Rigidbody" };
    for (const char* name : once)
        EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ID(name))) << name;
}

TEST_F(ComponentRequirementTables, RecursiveRequirementsAndReplacement)
{
    ComponentClassSet classes(kMemTempAlloc);
    // Transform is reached twice, directly and through InteractiveCloth, yet must appear once.
    // ClothRenderer comes last because the set is ordered by class ID, not because it was asked
    // for.
    FindAllRequiredComponentsRecursive(ID("ClothRenderer"), classes);
    EXPECT_EQ(Names(classes), std::vector<std::string>({ "Transform", "InteractiveCloth", "ClothRenderer" }));

    ComponentClassSet textMesh(kMemTempAlloc);
    FindAllRequiredComponentsRecursive(ID("TextMesh"), textMesh);
    EXPECT_EQ(Names(textMesh), std::vector<std::string>({ "Transform", "MeshRenderer", "TextMesh" }));

    for (const char* name : { "Transform", "BoxCollider", "MonoBehaviour", "GameObject" })
        EXPECT_EQ(GetAllowComponentReplacementClass(ID(name)), -1) << name;
    EXPECT_EQ(GetAllowComponentReplacementClass(4000), -1);
}

// After StaticDestroy no StaticInitialize follows, so the next query has to build the tables by
// itself. Names copies the strings out at once, so no reference to a returned set is held across
// the destroy.
TEST_F(ComponentRequirementTables, TablesAreBuiltAgainAfterBeingDestroyed)
{
    EXPECT_EQ(Names(FindRequiredComponentsForComponent(ID("Joint"))), std::vector<std::string>({ "Rigidbody" }));
    ComponentRequirements::StaticDestroy();
    EXPECT_EQ(Names(FindRequiredComponentsForComponent(ID("Joint"))), std::vector<std::string>({ "Rigidbody" }));
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ID("AudioSource")));
}

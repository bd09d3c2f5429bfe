/*
 * Checks the class registry against a hand-kept table of class IDs, names, super classes and
 * abstract flags, so that a change to registration that would renumber or reparent a class shows
 * up as a failure. Ancestry is worked out from the table alone, by following super class IDs, and
 * compared with what the registry answers for derivation and subclass lists. A second group of
 * tests queues callbacks that append to one shared log, which shows their order and which of
 * several survived. That log outlives a test, so it has to be cleared before a test relies on it.
 */
#include "Runtime/BaseClasses/ObjectTestFixture.h"

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Modules/ModuleRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// One expected registration. The rows are compared with the registry's own records, so a class
// added, removed or reparented in the engine needs the same change here.
struct ClassRow
{
    // Unique, and ascending down the table: the subclass lists are built in row order and compared
    // with lists sorted by class ID.
    int classID;
    const char* name;
    // The direct super class, or -1 for Object, the root. Any other value must be the ID of
    // another row, or the walk up the ancestors would end too early.
    int superClassID;
    // Whether the factory answers null. Being a base does not make a class abstract: Component and
    // EditorExtension have subclasses and can still be produced.
    bool isAbstract;
};

// The engine's class table as stored files number it.
const ClassRow kClassTable[] = {
    { 0, "Object", -1, true },
    { 1, "GameObject", 18, false },
    { 2, "Component", 18, false },
    { 3, "LevelGameManager", 9, true },
    { 4, "Transform", 2, false },
    { 5, "TimeManager", 6, false },
    { 6, "GlobalGameManager", 9, true },
    { 8, "Behaviour", 2, true },
    { 9, "GameManager", 0, true },
    { 11, "AudioManager", 6, false },
    { 12, "ParticleAnimator", 2, false },
    { 13, "InputManager", 6, false },
    { 15, "EllipsoidParticleEmitter", 88, false },
    { 17, "Pipeline", 2, false },
    { 18, "EditorExtension", 0, false },
    { 19, "Physics2DSettings", 6, false },
    { 20, "Camera", 8, false },
    { 21, "Material", 130, false },
    { 23, "MeshRenderer", 25, false },
    { 25, "Renderer", 2, true },
    { 26, "ParticleRenderer", 25, false },
    { 27, "Texture", 130, true },
    { 28, "Texture2D", 27, false },
    { 29, "SceneSettings", 3, false },
    { 30, "GraphicsSettings", 6, false },
    { 33, "MeshFilter", 2, false },
    { 41, "OcclusionPortal", 2, false },
    { 43, "Mesh", 130, false },
    { 45, "Skybox", 8, false },
    { 47, "QualitySettings", 6, false },
    { 48, "Shader", 49, false },
    { 49, "TextAsset", 130, false },
    { 50, "Rigidbody2D", 2, false },
    { 53, "Collider2D", 8, true },
    { 54, "Rigidbody", 2, false },
    { 55, "PhysicsManager", 6, false },
    { 56, "Collider", 2, true },
    { 57, "Joint", 2, true },
    { 58, "CircleCollider2D", 53, false },
    { 59, "HingeJoint", 57, false },
    { 60, "PolygonCollider2D", 69, false },
    { 61, "BoxCollider2D", 53, false },
    { 62, "PhysicsMaterial2D", 130, false },
    { 64, "MeshCollider", 56, false },
    { 65, "BoxCollider", 56, false },
    { 68, "EdgeCollider2D", 53, false },
    { 69, "PolygonColliderBase2D", 53, true },
    { 72, "ComputeShader", 130, false },
    { 74, "AnimationClip", 207, false },
    { 75, "ConstantForce", 8, false },
    { 76, "WorldParticleCollider", 2, false },
    { 78, "TagManager", 6, false },
    { 81, "AudioListener", 180, false },
    { 82, "AudioSource", 180, false },
    { 83, "AudioClip", 130, false },
    { 84, "RenderTexture", 27, false },
    { 87, "MeshParticleEmitter", 88, false },
    { 88, "ParticleEmitter", 2, true },
    { 89, "Cubemap", 28, false },
    { 90, "Avatar", 130, false },
    { 91, "AnimatorController", 93, false },
    { 92, "GUILayer", 8, false },
    { 93, "RuntimeAnimatorController", 130, true },
    { 94, "ScriptMapper", 6, false },
    { 95, "Animator", 8, false },
    { 96, "TrailRenderer", 25, false },
    { 98, "DelayedCallManager", 6, false },
    { 102, "TextMesh", 2, false },
    { 104, "RenderSettings", 3, false },
    { 108, "Light", 8, false },
    { 109, "CGProgram", 49, false },
    { 111, "Animation", 8, false },
    { 114, "MonoBehaviour", 8, false },
    { 115, "MonoScript", 49, false },
    { 116, "MonoManager", 6, false },
    { 117, "Texture3D", 27, false },
    { 119, "Projector", 8, false },
    { 120, "LineRenderer", 25, false },
    { 121, "Flare", 130, false },
    { 122, "Halo", 8, false },
    { 123, "LensFlare", 8, false },
    { 124, "FlareLayer", 8, false },
    { 125, "HaloLayer", 8, false },
    { 126, "NavMeshLayers", 6, false },
    { 127, "HaloManager", 3, false },
    { 128, "Font", 130, false },
    { 129, "PlayerSettings", 6, false },
    { 130, "NamedObject", 18, true },
    { 131, "GUITexture", 133, false },
    { 132, "GUIText", 133, false },
    { 133, "GUIElement", 8, true },
    { 134, "PhysicMaterial", 130, false },
    { 135, "SphereCollider", 56, false },
    { 136, "CapsuleCollider", 56, false },
    { 137, "SkinnedMeshRenderer", 25, false },
    { 138, "FixedJoint", 57, false },
    { 140, "RaycastCollider", 56, false },
    { 141, "BuildSettings", 6, false },
    { 142, "AssetBundle", 130, false },
    { 143, "CharacterController", 56, false },
    { 144, "CharacterJoint", 57, false },
    { 145, "SpringJoint", 57, false },
    { 146, "WheelCollider", 56, false },
    { 147, "ResourceManager", 6, false },
    { 148, "NetworkView", 8, false },
    { 149, "NetworkManager", 6, false },
    { 150, "PreloadData", 130, false },
    { 152, "MovieTexture", 27, false },
    { 153, "ConfigurableJoint", 57, false },
    { 154, "TerrainCollider", 56, false },
    { 155, "MasterServerInterface", 6, false },
    { 156, "TerrainData", 130, false },
    { 157, "LightmapSettings", 3, false },
    { 160, "InteractiveCloth", 183, false },
    { 161, "ClothRenderer", 25, false },
    { 163, "SkinnedCloth", 183, false },
    { 164, "AudioReverbFilter", 181, false },
    { 165, "AudioHighPassFilter", 181, false },
    { 166, "AudioChorusFilter", 181, false },
    { 167, "AudioReverbZone", 8, false },
    { 168, "AudioEchoFilter", 181, false },
    { 169, "AudioLowPassFilter", 181, false },
    { 170, "AudioDistortionFilter", 181, false },
    { 180, "AudioBehaviour", 8, true },
    { 181, "AudioFilter", 8, true },
    { 182, "WindZone", 8, false },
    { 183, "Cloth", 8, true },
    { 184, "SubstanceArchive", 130, false },
    { 185, "ProceduralMaterial", 21, false },
    { 186, "ProceduralTexture", 27, false },
    { 191, "OffMeshLink", 8, false },
    { 192, "OcclusionArea", 2, false },
    { 193, "Tree", 2, false },
    { 194, "NavMesh", 130, false },
    { 195, "NavMeshAgent", 8, false },
    { 196, "NavMeshSettings", 3, false },
    { 197, "LightProbes", 130, false },
    { 198, "ParticleSystem", 2, false },
    { 199, "ParticleSystemRenderer", 25, false },
    { 205, "LODGroup", 2, false },
    { 207, "Motion", 130, true },
    { 208, "NavMeshObstacle", 8, false },
    { 212, "SpriteRenderer", 25, false },
    { 213, "Sprite", 130, false },
    { 220, "LightProbeGroup", 8, false },
    { 221, "AnimatorOverrideController", 93, false },
    { 230, "Joint2D", 8, true },
    { 231, "SpringJoint2D", 230, false },
    { 232, "DistanceJoint2D", 230, false },
    { 233, "HingeJoint2D", 230, false },
    { 234, "SliderJoint2D", 230, false },
};

// Null for an ID without a row. That includes -1, the super class of Object, which is what ends
// the walk in TableDerivesFrom.
const ClassRow* FindRow(int classID)
{
    for (const ClassRow& row : kClassTable)
        if (row.classID == classID)
            return &row;
    return nullptr;
}

// Whether base is derived itself or one of its ancestors, from the table alone.
bool TableDerivesFrom(int derived, int base)
{
    // Starts at the class itself, so a class counts as derived from itself. For 89 and 27 the walk
    // goes 89, 28, 27 and answers true; for 27 and 89 it goes 27, 130, 18, 0, then -1 has no row
    // and the answer is false.
    for (const ClassRow* row = FindRow(derived); row != nullptr; row = FindRow(row->superClassID))
        if (row->classID == base)
            return true;
    return false;
}

// Copies into a standard vector so that a found list can be compared directly with an expected
// one.
std::vector<int> ToVector(const dynamic_array<int>& values) { return std::vector<int>(values.begin(), values.end()); }

// The alias gives these tests their suite name while they use the shared fixture unchanged.
typedef ObjectRegistryFixture ClassRegistry;
}

TEST_F(ClassRegistry, RegistersEveryClassOfTheTableWithItsSuperClassNameAndFactory)
{
    // Sets drop duplicates, so their sizes at the end tell whether two rows share an ID or a name.
    std::set<int> ids;
    std::set<std::string> names;
    for (const ClassRow& row : kClassTable)
    {
        SCOPED_TRACE(row.name);
        ids.insert(row.classID);
        names.insert(row.name);
        const Object::RTTI* record = Object::ClassIDToRTTI(row.classID);
        // Fatal, unlike the checks after it, because they read through the record.
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->className, row.name);
        EXPECT_STREQ(Object::ClassIDToString(row.classID), row.name);
        EXPECT_EQ(Object::StringToClassID(row.name), row.classID);
        EXPECT_EQ(record->isAbstract, row.isAbstract);
        EXPECT_GT(record->size, 0);
        if (row.superClassID >= 0)
        {
            ASSERT_NE(record->base, nullptr);
            EXPECT_EQ(record->base->classID, row.superClassID);
            // Keeps the table closed: a super class that the registry knows but the table lacks
            // would cut the ancestor walk short.
            EXPECT_NE(FindRow(row.superClassID), nullptr);
        }
        else
            EXPECT_EQ(record->base, nullptr);

        // Concrete classes produce an object that knows its class; abstract ones produce nothing.
        Object* object = Object::Produce(row.classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        // An abstract row ends here, since there is no object to look at or destroy.
        if (row.isAbstract)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassID(), row.classID);
        EXPECT_STREQ(object->GetClassName(), row.name);
        // The object was asked for with instance ID 0, yet it must be found under the ID it
        // reports.
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
        // The cast below is only valid for this branch of the hierarchy. The managers are outside
        // it: TimeManager goes 5, 6, 9, 0 and never passes 18.
        if (IsDerivedFrom(row.classID, kEditorExtensionClassID))
        {
            EXPECT_FALSE(static_cast<EditorExtension*>(object)->IsPrefabParent());
        }
        // The test owns what it produced and destroys it before the next row.
        DestroySingleObject(object);
    }
    // Row count and set sizes must agree. If one ID were used twice, the array would still have
    // 151 rows but the set only 150 entries.
    EXPECT_EQ(sizeof(kClassTable) / sizeof(kClassTable[0]), 151u);
    EXPECT_EQ(ids.size(), 151u);
    EXPECT_EQ(names.size(), 151u);

    // The loop over the rows cannot notice a class that is registered but absent from the table;
    // counting the records over the whole ID range does.
    int registered = 0;
    for (int classID = 0; classID < kClassIDBound; ++classID)
        registered += Object::ClassIDToRTTI(classID) != nullptr ? 1 : 0;
    // The table plus the tests' recording class.
    EXPECT_EQ(registered, 152);
}

TEST_F(ClassRegistry, DerivedFromMatrixAnswersEveryPairAsTheTableImplies)
{
    int mismatches = 0;
    for (int derived = 0; derived < kClassIDBound; ++derived)
    {
        // The tests' recording class is registered but has no row, so the table would wrongly
        // predict false for it.
        if (derived == RecordingObject::kTestClassID)
            continue;
        for (int base = 0; base < kClassIDBound; ++base)
        {
            if (base == RecordingObject::kTestClassID)
                continue;
            // An ID without a row derives from nothing, not even from itself: 7 against 7 is
            // expected to be false, while 4 against 4 is true.
            const bool expected = FindRow(derived) != nullptr && FindRow(base) != nullptr && TableDerivesFrom(derived, base);
            // The counter rises only on a mismatch, because the left side is tested first. The
            // first ten pairs are printed and the rest only counted, which keeps a broken matrix
            // from flooding the output.
            if (IsDerivedFrom(derived, base) != expected && ++mismatches <= 10)
                ADD_FAILURE() << "IsDerivedFrom(" << derived << ", " << base << ") should be " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(IsDerivedFrom(kTransformClassID, kTransformClassID));
    EXPECT_TRUE(IsDerivedFrom(kCubemapClassID, kObjectClassID));
    // The relation has a direction: a base does not derive from its subclass.
    EXPECT_FALSE(IsDerivedFrom(kObjectClassID, kComponentClassID));
}

TEST_F(ClassRegistry, ClassIDsOutsideTheMatrixDeriveFromNothing)
{
    // Stored data can hold class IDs up to 4095; none of them may read past the matrix.
    const int outside[] = { kClassIDBound, 236, 1000, 4095, -1, -2 };
    // Each ID is tried on both sides of the question, as the derived class and as the base, since
    // either one could index outside the matrix.
    for (int classID : outside)
    {
        SCOPED_TRACE(classID);
        EXPECT_FALSE(IsDerivedFrom(classID, kObjectClassID));
        EXPECT_FALSE(IsDerivedFrom(kTransformClassID, classID));
        EXPECT_EQ(Object::ClassIDToRTTI(classID), nullptr);
        EXPECT_EQ(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread), nullptr);
    }
}

TEST_F(ClassRegistry, FindAllDerivedClassesGivesExactlyTheSubclassesInAscendingOrder)
{
    for (const ClassRow& base : kClassTable)
    {
        SCOPED_TRACE(base.name);
        for (int onlyNonAbstract = 0; onlyNonAbstract < 2; ++onlyNonAbstract)
        {
            // Filled in table order, which is ascending. The base itself belongs to the list
            // unless it is filtered out as abstract: for Texture that gives 27, 28, 84, 89, 117,
            // 152, 186, and without 27 when only concrete classes are wanted.
            std::vector<int> expected;
            for (const ClassRow& row : kClassTable)
                if (TableDerivesFrom(row.classID, base.classID) && !(onlyNonAbstract && row.isAbstract))
                    expected.push_back(row.classID);
            // The tests' recording class derives from NamedObject.
            if (TableDerivesFrom(kNamedObjectClassID, base.classID))
                expected.insert(std::lower_bound(expected.begin(), expected.end(), (int)RecordingObject::kTestClassID), (int)RecordingObject::kTestClassID);
            // Starts empty for each call, because the search appends to the list it is given.
            dynamic_array<int> found(kMemTempAlloc);
            Object::FindAllDerivedClasses(base.classID, found, onlyNonAbstract != 0);
            EXPECT_EQ(ToVector(found), expected) << (onlyNonAbstract ? "concrete only" : "all");
        }
    }

    dynamic_array<int> renderers(kMemTempAlloc);
    Object::FindAllDerivedClasses(kRendererClassID, renderers, true);
    EXPECT_EQ(ToVector(renderers), (std::vector<int>{ 23, 26, 96, 120, 137, 161, 199, 212 }));
    // The list is appended to, not cleared; without the filter the abstract base is listed too.
    Object::FindAllDerivedClasses(kRendererClassID, renderers, false);
    // The eight concrete renderers of the first call, followed by the nine of the second, where 25
    // takes its place in the order.
    EXPECT_EQ(ToVector(renderers), (std::vector<int>{ 23, 26, 96, 120, 137, 161, 199, 212, 23, 25, 26, 96, 120, 137, 161, 199, 212 }));
}

TEST_F(ClassRegistry, AnswersNamesAndSuperClasses)
{
    // 0 has three meanings here: Object has no super class, EditorExtension's super class really
    // is Object, and 200 is not registered. The answer alone does not tell them apart.
    EXPECT_EQ(Object::GetSuperClassID(kObjectClassID), 0);
    EXPECT_EQ(Object::GetSuperClassID(kEditorExtensionClassID), 0);
    EXPECT_EQ(Object::GetSuperClassID(kTransformClassID), kComponentClassID);
    EXPECT_EQ(Object::GetSuperClassID(200), 0);
    // The plain lookup is case sensitive. A miss is -1 and not 0, because 0 is Object's ID.
    EXPECT_EQ(Object::StringToClassID("gameobject"), -1);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("gameobject"), kGameObjectClassID);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("MESHRENDERER"), kMeshRendererClassID);
    EXPECT_EQ(Object::StringToClassIDCaseInsensitive("NoSuchClass"), -1);
    EXPECT_EQ(Object::StringToClassID("NoSuchClass"), -1);
    // An unregistered ID gives an empty string rather than null.
    EXPECT_STREQ(Object::ClassIDToString(200), "");
}

TEST_F(ClassRegistry, ASecondRegistrationOfAClassIsIgnored)
{
    // Differs from the first registration in super class, name, size, factory and abstract flag,
    // so whatever was overwritten would differ from the original.
    Object::RegisterClass(kTexture2DClassID, kObjectClassID, "Replacement", 8, nullptr, true);
    EXPECT_STREQ(Object::ClassIDToString(kTexture2DClassID), "Texture2D");
    EXPECT_EQ(Object::GetSuperClassID(kTexture2DClassID), kTextureClassID);
    // The refused name must not become a way to look up the class either.
    EXPECT_EQ(Object::StringToClassID("Replacement"), -1);
}

namespace
{
// Class callbacks are plain functions without arguments, so they have nowhere but a global to
// record their calls.
std::vector<std::string> gCallbackLog;

// Only logs and registers no class. A class ID whose register callback is replaced by this one
// therefore ends up without a record.
void ReplacementRegisterClass() { gCallbackLog.push_back("register"); }
void InitializeSixteen() { gCallbackLog.push_back("init 16"); }
void InitializeTen() { gCallbackLog.push_back("init 10"); }
void PostInitializeTen() { gCallbackLog.push_back("post 10"); }
void CleanupFourteen() { gCallbackLog.push_back("cleanup 14"); }
void CleanupTen() { gCallbackLog.push_back("cleanup 10"); }
// Queues a second set of callbacks under Camera's ID, to compete with the engine's own.
void RegisterClass_Camera_Again() { RegisterInitializeClassCallback(kCameraClassID, &ReplacementRegisterClass, nullptr, nullptr, nullptr); }

class ClassCallbacks : public ObjectRegistryFixture
{
protected:
    // Uses the IDs 10, 14 and 16, which no row of the table has, so no engine class's callbacks
    // are replaced. The register callback is null in all three, so they add callbacks without
    // adding a class.
    void QueueExtraClasses() override
    {
        gCallbackLog.clear();
        // Queued out of order; they must run by ascending class ID.
        RegisterInitializeClassCallback(16, nullptr, &InitializeSixteen, nullptr, nullptr);
        RegisterInitializeClassCallback(14, nullptr, nullptr, nullptr, &CleanupFourteen);
        RegisterInitializeClassCallback(10, nullptr, &InitializeTen, &PostInitializeTen, &CleanupTen);
    }
};

size_t CountOccurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    // Moves on by one character after a match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}
}

// Declared at global scope, where the engine defines it; inside the unnamed namespace this would
// declare a different function.
void RegisterClass_Camera();

// Each phase goes through all classes before the next begins, so "init 16" comes before "post 10".
// Clean-up ascends as well, rather than undoing the initialisation in reverse, and 14 is cleaned
// up although it had nothing to initialise.
TEST_F(ClassCallbacks, RunInAscendingClassIDAndCleanupEmptiesTheTable)
{
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Object::CleanupAllClasses();
    // The engine classes' own callbacks run as well; only the recorded ones are listed.
    EXPECT_EQ(gCallbackLog, (std::vector<std::string>{ "init 10", "init 16", "post 10", "cleanup 10", "cleanup 14" }));
    gCallbackLog.clear();
    // The first clean-up dropped the stored callbacks, so neither a second one nor another
    // initialisation finds anything to run. A surviving entry would log "cleanup 10" or "init 10"
    // again.
    Object::CleanupAllClasses();
    Object::CallInitializeClass();
    EXPECT_TRUE(gCallbackLog.empty());
}

TEST_F(ClassRegistry, QueuingAClassIDAgainLogsOncePerExtraCallAndKeepsTheLastCallbacks)
{
    // Starts from an empty callback table, so that the first queuing of Camera below is not itself
    // a repeat.
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
    // This fixture does not clear the log, and an earlier test may have left entries in it.
    gCallbackLog.clear();

    testing::internal::CaptureStdout();
    RegisterClass_Camera();
    RegisterClass_Camera();
    RegisterClass_Camera_Again();
    const std::string log = testing::internal::GetCapturedStdout();
    // Three calls queue ID 20; the first is accepted silently and the other two each log once.
    EXPECT_EQ(CountOccurrences(log, "ClassID: 20 is already registered. ClassID's have to be unique"), 2u);

    Object::InitializeAllClasses();
    // Only the callback queued last ran. Had Camera's own one survived, the class would have a
    // record, which the next check rules out.
    EXPECT_EQ(gCallbackLog, (std::vector<std::string>{ "register" }));
    EXPECT_EQ(Object::ClassIDToRTTI(kCameraClassID), nullptr);
}

TEST_F(ClassRegistry, RefusesCallbacksForAClassIDOutsideTheTable)
{
    testing::internal::CaptureStdout();
    // One ID above the range and one below it, as both ends are checked. Registering a class
    // directly is a separate path with its own message, which is why the two are counted
    // separately.
    RegisterInitializeClassCallback(4095, &ReplacementRegisterClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(-3, &ReplacementRegisterClass, nullptr, nullptr, nullptr);
    Object::RegisterClass(4000, kObjectClassID, "TooLarge", 16, nullptr, true);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOccurrences(log, "is out of the range of class IDs"), 2u);
    EXPECT_EQ(CountOccurrences(log, "Class TooLarge has the class ID 4000, outside the range of class IDs"), 1u);
    EXPECT_EQ(Object::ClassIDToRTTI(4000), nullptr);
    EXPECT_EQ(Object::StringToClassID("TooLarge"), -1);
    gCallbackLog.clear();
    // Had either refused callback been stored somewhere, this run would reach it and log
    // "register".
    Object::InitializeAllClasses();
    EXPECT_TRUE(gCallbackLog.empty());
}

TEST_F(ClassRegistry, TheSixModulesRegisterOnceAndQueueTheirClasses)
{
    // Called twice in a row to show that repeating it adds no module: the count stays at 6 instead
    // of growing with each call.
    RegisterAvailableModules();
    RegisterAvailableModules();
    EXPECT_EQ(GetAvailableModuleCount(), 6);
    // One class of each module, queued through the module's record rather than by the core.
    const int moduleClasses[] = { kNavMeshAgentClassID, kAnimatorClassID, kRigidbodyClassID, kTerrainDataClassID, kRigidbody2DClassID, kAudioSourceClassID };
    for (int classID : moduleClasses)
        EXPECT_NE(Object::ClassIDToRTTI(classID), nullptr) << classID;
}

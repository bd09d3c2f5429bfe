// Tests of the particle system component: its stored layout and the limits applied on load
// through data files in every reader, the module settings' limits, play, pause, stop, clear and
// sub-emitters, the manager's list, culling, prewarming that runs out of float precision, the
// property accessors, the global seed and the renderer added on reset.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Checks particle systems by two routes: settings are written to bytes or a data file and read
// back into a second system, or playback, list and property methods are called directly and the
// state they leave is compared. The stored structs below feed the first route with layouts that a
// live system would not write. Tests share the manager's list of active emitters, which the
// fixture expects to be empty afterwards. The world starts out not playing, so a system joins that
// list through Play unless a test sets the world playing first. The names here follow the stored
// order of the modules.
const char* const kModuleNames[16] = { "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule", "ForceModule",
    "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "SubModule" };

// The stored image of a system written before any module was stored: the component's reference
// and the timing settings alone. The tolerant reader keeps the modules' defaults.
struct StoredTimingOnly
{
    // Stays unset in these images, because the files built from them hold the particle system
    // alone.
    PPtr<Korva::GameObject> m_GameObject;
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;

    // TRANSFER is given the member and nothing else, so the stored name is the member's own name.
    // Renaming a member would stop the tolerant reader from matching it with the component's
    // field.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_GameObject);
        TRANSFER(lengthInSec);
        TRANSFER(startDelay);
        TRANSFER(speed);
        TRANSFER(randomSeed);
        TRANSFER(looping);
        TRANSFER(prewarm);
        TRANSFER(playOnAwake);
        TRANSFER(moveWithTransform);
    }
};

// A shape module as it was stored at version 1.
struct StoredShapeModuleVersion1
{
    bool enabled = true;
    // 4 is one of the two types the version test loads, the other being 5. It is the one whose
    // direction flag changes on load.
    int32_t type = 4;
    float radius = 1.0f, angle = 25.0f, length = 5.0f, boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int32_t placementMode = 0;
    PPtr<Mesh> m_Mesh;
    // Stored as false, so a true value found after loading must come from the version 1 conversion
    // and not from the file.
    bool randomDirection = false;

    // Gives the struct the stored type name ShapeModule, so its C++ name, which carries the
    // version, does not reach the file.
    DECLARE_SERIALIZE(ShapeModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is what makes the reader convert the module. With the current version the
        // stored randomDirection would be kept as it is.
        transfer.SetVersion(1);
        TRANSFER(enabled);
        // The switch takes one byte. The padding brings type to the next four-byte boundary, where
        // the reader of a module looks for it.
        transfer.Align();
        TRANSFER(type);
        TRANSFER(radius);
        TRANSFER(angle);
        TRANSFER(length);
        TRANSFER(boxX);
        TRANSFER(boxY);
        TRANSFER(boxZ);
        TRANSFER(placementMode);
        TRANSFER(m_Mesh);
        TRANSFER(randomDirection);
        // Pads the closing bool as well, so that whatever follows the module starts on a four-byte
        // boundary.
        transfer.Align();
    }
};

// The timing settings followed by a single module. The other fifteen modules are absent from the
// file and keep their defaults when it is read.
struct StoredWithOldShape : StoredTimingOnly
{
    // The member has to carry the module's name, since that is the name the component's reader
    // looks up.
    StoredShapeModuleVersion1 ShapeModule;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base goes first because the component stores its timing before its modules.
        StoredTimingOnly::Transfer(transfer);
        TRANSFER(ShapeModule);
    }
};
}

// Walks the generated type tree with one iterator, in stored order, and then checks the same
// layout in the written bytes. A field that is moved, added or renamed fails here, which matters
// because files already stored depend on this order.
TEST_F(ParticleSystemTest, TheStoredLayoutKeepsTheTimingInlineAndStartsEachModuleWithItsSwitch)
{
    ParticleSystem* system = MakeSystem();
    // Switched off so that the 1 found in the written bytes further down proves that the write
    // stores this module as enabled regardless of its value.
    system->GetInitialModule().enabled = false;
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*system);
    EXPECT_STREQ(tree.m_Type.c_str(), "ParticleSystem");
    // One reference, eight timing fields and sixteen modules make 25 children. The count is
    // asserted because the iterator below advances without testing for the end.
    ASSERT_EQ(tree.m_Children.size(), 1u + 8u + 16u);

    struct Field
    {
        const char* name;
        const char* type;
    };
    const Field timing[] = { { "lengthInSec", "float" }, { "startDelay", "float" }, { "speed", "float" }, { "randomSeed", "unsigned int" },
        { "looping", "bool" }, { "prewarm", "bool" }, { "playOnAwake", "bool" }, { "moveWithTransform", "bool" } };
    TypeTree::const_iterator child = tree.m_Children.begin();
    EXPECT_STREQ(child->m_Name.c_str(), "m_GameObject");
    ++child;
    for (const Field& field : timing)
    {
        EXPECT_STREQ(child->m_Name.c_str(), field.name);
        EXPECT_STREQ(child->m_Type.c_str(), field.type) << field.name;
        // The four bools fill exactly four bytes together, so none of them may ask for padding. An
        // align flag on one would shift every module after it.
        EXPECT_EQ(child->m_MetaFlag & kMetaAlignAfter, 0) << field.name;
        ++child;
    }
    for (const char* module : kModuleNames)
    {
        EXPECT_STREQ(child->m_Name.c_str(), module);
        EXPECT_STREQ(child->m_Type.c_str(), module);
        // Asserted because front() on an empty list of children is undefined.
        ASSERT_FALSE(child->m_Children.empty()) << module;
        const TypeTree& enabled = child->m_Children.front();
        EXPECT_STREQ(enabled.m_Name.c_str(), "enabled") << module;
        EXPECT_STREQ(enabled.m_Type.c_str(), "bool") << module;
        // Here padding is required: a lone bool is followed by values that start on a four-byte
        // boundary.
        EXPECT_NE(enabled.m_MetaFlag & kMetaAlignAfter, 0) << module;
        ++child;
    }

    // The reference, four floats, four bools; then the initial module's switch (stored on,
    // whatever it held), padded to four bytes, and its start lifetime's constant.
    system->GetReadOnlyState().prewarm = false;
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*system);
    // The checks below read up to byte 36: eight bytes from offset 24, then a float at offset 32.
    ASSERT_GT(bytes.size(), 36u);
    // The reference takes 8 bytes, and three floats and the seed take 16, so the bools start at
    // 24. The first four bytes are looping, prewarm, playOnAwake and moveWithTransform; the fifth
    // is the initial module's switch, and three bytes of padding follow.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 32), std::vector<uint8_t>({ 1, 0, 1, 1, 1, 0, 0, 0 }));
    float lifetime;
    // Copied rather than read through a cast pointer, which would break the aliasing rules on a
    // byte buffer.
    memcpy(&lifetime, bytes.data() + 32, sizeof(lifetime));
    EXPECT_EQ(lifetime, 1.0f);
}

// Loads each out-of-range duration through three reading paths, since each path has to apply the
// limits itself or reach the code that does. The first two read a file written from a live system.
// The tolerant one reads an image whose layout lacks the modules, which forces fields to be
// matched by name.
TEST_F(ParticleSystemTest, TheDurationIsLimitedOnLoadInEveryReader)
{
    struct Reader
    {
        const char* name;
        bool bigEndian;
        bool tolerant;
    };
    const Reader readers[] = { { "native", false, false }, { "byte-swapped", true, false }, { "tolerant", false, true } };
    // Paired by index with the expected values: 0 is raised to 0.1 and 200000 is lowered to
    // 100000.
    const float stored[] = { 0.0f, 200000.0f };
    const float expected[] = { 0.1f, 100000.0f };
    for (const Reader& reader : readers)
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(testing::Message() << reader.name << " " << stored[i]);
            DataFileOptions options;
            options.bigEndian = reader.bigEndian;
            DataFileBuilder builder(options);
            StoredTimingOnly timingOnly;
            ParticleSystem* written = nullptr;
            if (reader.tolerant)
            {
                timingOnly.lengthInSec = stored[i];
                builder.AddValue(1, kParticleSystemClassID, "ParticleSystem", timingOnly);
            }
            else
            {
                // Detached: the file holds no game object to refer to.
                written = Make<ParticleSystem>(kParticleSystemClassID);
                // Set directly in the state, so the value reaches the file without passing through
                // a setter.
                written->GetReadOnlyState().lengthInSec = stored[i];
                // Above the limit of 1, to show that module limits run on load too. The tolerant
                // image stores no such module, so in that case the check below meets the module's
                // default.
                written->GetClampVelocityModule().dampen = 1.5f;
                builder.AddObject(1, *written);
            }
            ParticleSystem* read = LoadFromFile(builder);
            ASSERT_NE(read, nullptr);
            EXPECT_FLOAT_EQ(read->GetLengthInSec(), expected[i]);
            // The module limits apply too, and a read leaves the closed-form path off until the
            // next restart.
            EXPECT_EQ(read->GetClampVelocityModule().dampen, 1.0f);
            // Two separate flags: the settings still allow the closed form, but the second flag
            // marks it as not valid for the present state. Testing the first alone would not show
            // that the path is off.
            EXPECT_TRUE(read->GetState().supportsProcedural);
            EXPECT_TRUE(read->GetState().invalidateProcedural);
        }
}

// Each row spoils one system through store, writes it, reads the bytes into a second system and
// checks that one. The limits are therefore seen at work on the reading side, not on the object
// the test changed.
TEST_F(ParticleSystemTest, StoredModuleSettingsAreBroughtIntoRangeOnLoad)
{
    struct Row
    {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so a row must take
        // everything it needs from its argument.
        void (*store)(ParticleSystem&);
        void (*check)(ParticleSystem&);
    };
    // Some limits depend on a neighbouring field or round as well as clamp. With tilesY at 3 the
    // last row index is 2, so 7 becomes 2; cycles of 2.7 drop to 2, while 0.5 rises to 1.
    // Collision quality 7 and voxel size -1 are expected back unchanged, which pins down that
    // loading sets no limit on them.
    const Row rows[] = {
        { "start lifetime too short", [](ParticleSystem& s) { s.GetInitialModule().startLifetime.scalar = 0.01f; },
            [](ParticleSystem& s) { EXPECT_FLOAT_EQ(s.GetInitialModule().startLifetime.scalar, 0.05f); EXPECT_FLOAT_EQ(Evaluate(s.GetInitialModule().startLifetime, 0.5f, 1.0f), 0.05f); } },
        { "start lifetime too long", [](ParticleSystem& s) { s.GetInitialModule().startLifetime.scalar = 200000.0f; },
            [](ParticleSystem& s) { EXPECT_FLOAT_EQ(s.GetInitialModule().startLifetime.scalar, 100000.0f); } },
        { "negative start size and particle limit", [](ParticleSystem& s) { s.GetInitialModule().startSize.scalar = -2.0f; s.GetInitialModule().maxNumParticles = -5; },
            [](ParticleSystem& s) { EXPECT_EQ(s.GetInitialModule().startSize.scalar, 0.0f); EXPECT_EQ(s.GetInitialModule().maxNumParticles, 0); } },
        { "shape out of range", [](ParticleSystem& s) { ShapeModule& m = s.GetShapeModule(); m.type = 12; m.radius = 0.0f; m.angle = 120.0f; m.length = -1.0f; m.boxY = -3.0f; m.placementMode = 5; },
            [](ParticleSystem& s) { const ShapeModule& m = s.GetShapeModule(); EXPECT_EQ(m.type, 9); EXPECT_FLOAT_EQ(m.radius, 0.01f); EXPECT_EQ(m.angle, 90.0f); EXPECT_EQ(m.length, 0.0f); EXPECT_EQ(m.boxY, 0.0f); EXPECT_EQ(m.placementMode, 2); } },
        { "negative rate and burst time, too many bursts", [](ParticleSystem& s) { ParticleSystemEmissionData& e = s.GetEmissionModule().emissionData; e.rate.scalar = -3.0f; e.time[1] = -2.0f; e.m_BurstCount = 9; },
            [](ParticleSystem& s) { const ParticleSystemEmissionData& e = s.GetEmissionModule().emissionData; EXPECT_EQ(e.rate.scalar, 0.0f); EXPECT_EQ(e.time[1], 0.0f); EXPECT_EQ(e.m_BurstCount, 4); } },
        { "texture sheet out of range", [](ParticleSystem& s) { UVModule& m = s.GetUVModule(); m.tilesX = 0; m.tilesY = 3; m.rowIndex = 7; m.animationType = 4; m.cycles = 2.7f; m.frameOverTime.scalar = 1.5f; },
            [](ParticleSystem& s) { const UVModule& m = s.GetUVModule(); EXPECT_EQ(m.tilesX, 1); EXPECT_EQ(m.rowIndex, 2); EXPECT_EQ(m.animationType, 1); EXPECT_EQ(m.cycles, 2.0f); EXPECT_EQ(m.frameOverTime.scalar, 1.0f); } },
        { "half a cycle", [](ParticleSystem& s) { s.GetUVModule().cycles = 0.5f; }, [](ParticleSystem& s) { EXPECT_EQ(s.GetUVModule().cycles, 1.0f); } },
        { "velocity clamp", [](ParticleSystem& s) { ClampVelocityModule& m = s.GetClampVelocityModule(); m.dampen = -1.0f; m.magnitude.scalar = -4.0f; m.y.scalar = -1.0f; },
            [](ParticleSystem& s) { const ClampVelocityModule& m = s.GetClampVelocityModule(); EXPECT_EQ(m.dampen, 0.0f); EXPECT_EQ(m.magnitude.scalar, 0.0f); EXPECT_EQ(m.y.scalar, 0.0f); } },
        { "empty speed ranges", [](ParticleSystem& s) { s.GetSizeBySpeedModule().range = Vector2f(2, 2); s.GetColorBySpeedModule().range = Vector2f(5, 5); s.GetRotationBySpeedModule().range = Vector2f(5, 5); },
            [](ParticleSystem& s) {
                // An empty range is widened by 0.001 so that its ends differ. Size and colour
                // lower the start, so (2, 2) becomes (1.999, 2) and (5, 5) becomes (4.999, 5).
                EXPECT_FLOAT_EQ(s.GetSizeBySpeedModule().range.x, 1.999f);
                EXPECT_FLOAT_EQ(s.GetColorBySpeedModule().range.x, 4.999f);
                EXPECT_EQ(s.GetColorBySpeedModule().range.y, 5.0f);
                // Rotation widens the other way: the start stays at 5 and the end rises to 5.001.
                // Sharing one helper among the three modules would change one of these results.
                EXPECT_EQ(s.GetRotationBySpeedModule().range.x, 5.0f);
                EXPECT_FLOAT_EQ(s.GetRotationBySpeedModule().range.y, 5.001f);
            } },
        { "collision out of range", [](ParticleSystem& s) { CollisionModule& m = s.GetCollisionModule(); m.dampen = 2.0f; m.bounce = 3.0f; m.energyLossOnCollision = -1.0f; m.particleRadius = 0.0f; m.quality = 7; m.voxelSize = -1.0f; },
            [](ParticleSystem& s) { const CollisionModule& m = s.GetCollisionModule(); EXPECT_EQ(m.dampen, 1.0f); EXPECT_EQ(m.bounce, 2.0f); EXPECT_EQ(m.energyLossOnCollision, 0.0f); EXPECT_FLOAT_EQ(m.particleRadius, 0.01f); EXPECT_EQ(m.quality, 7); EXPECT_EQ(m.voxelSize, -1.0f); } },
        { "negative delay and speed", [](ParticleSystem& s) { s.GetReadOnlyState().startDelay = -1.0f; s.GetReadOnlyState().speed = -2.0f; },
            [](ParticleSystem& s) { EXPECT_EQ(s.GetStartDelay(), 0.0f); EXPECT_EQ(s.GetPlaybackSpeed(), 0.0f); } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystem* written = MakeSystem();
        row.store(*written);
        // The write stores the values as they are before it brings the written system into range.
        const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*written);
        ParticleSystem* read = Make<ParticleSystem>(kParticleSystemClassID);
        // A failed read ends the test here, so the row's check does not run on a system that was
        // only partly filled.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, bytes));
        row.check(*read);
    }
}

// Before the clamps, which would take an infinity to a limit and most NaNs to 0 without a word:
// the default system's value, its curve built again, and one line naming the field.
TEST_F(ParticleSystemTest, StoredFloatsThatAreNotFiniteTakeADefaultSystemsValueWithALineEach)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* name;
        // Returns a reference so that one accessor serves three uses: reading the default,
        // spoiling the written system and reading the loaded result.
        float& (*field)(ParticleSystem&);
        float stored;
        const char* line;
    };
    // The expected line uses the stored path, which can differ from the C++ one: time[3] is stored
    // as time3, and a curve's scalar is reported under the curve's own name.
    const Row rows[] = {
        { "duration of +inf", [](ParticleSystem& s) -> float& { return s.GetReadOnlyState().lengthInSec; }, inf, "lengthInSec is inf" },
        { "start size of -inf", [](ParticleSystem& s) -> float& { return s.GetInitialModule().startSize.scalar; }, -inf, "InitialModule.startSize is -inf" },
        { "cone angle of NaN", [](ParticleSystem& s) -> float& { return s.GetShapeModule().angle; }, nan, "ShapeModule.angle is nan" },
        { "last burst time of +inf", [](ParticleSystem& s) -> float& { return s.GetEmissionModule().emissionData.time[3]; }, inf, "EmissionModule.time3 is inf" },
        { "force along z of NaN", [](ParticleSystem& s) -> float& { return s.GetForceModule().z.scalar; }, nan, "ForceModule.z is nan" },
        { "voxel size of -inf", [](ParticleSystem& s) -> float& { return s.GetCollisionModule().voxelSize; }, -inf, "CollisionModule.voxelSize is -inf" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystem* fresh = Make<ParticleSystem>(kParticleSystemClassID);
        // Taken from an untouched system instead of a literal, so the test still holds when a
        // default changes.
        const float expected = row.field(*fresh);
        ParticleSystem* written = Make<ParticleSystem>(kParticleSystemClassID);
        row.field(*written) = row.stored;
        DataFileBuilder builder;
        builder.AddObject(1, *written);
        // Opened after the write and just before the load, so the count covers the lines of this
        // one load.
        TestLogCapture log;
        ParticleSystem* read = LoadFromFile(builder);
        ASSERT_NE(read, nullptr);
        // Also catches a NaN left in place, since NaN compares unequal to every value.
        EXPECT_EQ(row.field(*read), expected);
        EXPECT_EQ(log.Count(row.line), 1);
        // The optimized forms of a replaced scalar are built again.
        EXPECT_FLOAT_EQ(Evaluate(read->GetInitialModule().startSize, 0.5f, 1.0f), read->GetInitialModule().startSize.scalar);
    }
}

// A curve the system evaluates (the max curve always, the min curve in the random states) with a
// key that is not finite takes a default system's curve, with one line naming the key; a min
// curve no state evaluates is left as it was stored.
TEST_F(ParticleSystemTest, StoredCurvesWithAKeyThatIsNotFiniteTakeADefaultSystemsWhereTheyAreEvaluated)
{
    struct Row
    {
        const char* name;
        MinMaxCurve& (*curve)(ParticleSystem&);
        int16_t state;
        // Selects which of the two curves is spoiled and compared. Together with state it decides
        // whether the system would evaluate the spoiled curve.
        bool min;
        // Null marks the row in which the curve must be left alone and nothing may be logged.
        const char* line;
    };
    const Row rows[] = {
        { "start size's max curve", [](ParticleSystem& s) -> MinMaxCurve& { return s.GetInitialModule().startSize; }, kMinMaxStateCurve, false,
            "InitialModule.startSize.maxCurve.m_Curve[1] is not finite; the curve is a default system's." },
        { "velocity x's min curve, random curves", [](ParticleSystem& s) -> MinMaxCurve& { return s.GetVelocityModule().x; }, kMinMaxStateRandomCurves, true,
            "VelocityModule.x.minCurve.m_Curve[1] is not finite; the curve is a default system's." },
        { "start size's min curve, one curve", [](ParticleSystem& s) -> MinMaxCurve& { return s.GetInitialModule().startSize; }, kMinMaxStateCurve, true, nullptr },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystem* fresh = Make<ParticleSystem>(kParticleSystemClassID);
        // Picked by the same rule as the spoiled curve, so a max curve is compared with a default
        // max curve and a min curve with a default min curve.
        const AnimationCurve& defaults = row.min ? row.curve(*fresh).minCurve : row.curve(*fresh).maxCurve;
        ParticleSystem* written = Make<ParticleSystem>(kParticleSystemClassID);
        MinMaxCurve& stored = row.curve(*written);
        // The state is stored with the curve, and the load uses it to decide whether the min curve
        // matters.
        stored.minMaxState = row.state;
        AnimationCurve& spoiled = row.min ? stored.minCurve : stored.maxCurve;
        // Emptied first so that the two keys added next have the indices 0 and 1, and the expected
        // line can name m_Curve[1].
        spoiled.RemoveKeys(0, spoiled.GetKeyCount());
        spoiled.AddKey(KeyframeFloat(0.0f, 0.5f));
        spoiled.AddKey(KeyframeFloat(1.0f, 2.0f));
        // Key 1 is added with a finite value and changed in place afterwards, which leaves key 0
        // sound. One bad key must be enough to replace the whole curve.
        spoiled.GetKey(1).value = std::numeric_limits<float>::infinity();
        DataFileBuilder builder;
        builder.AddObject(1, *written);
        TestLogCapture log;
        ParticleSystem* read = LoadFromFile(builder);
        ASSERT_NE(read, nullptr);
        const AnimationCurve& loaded = row.min ? row.curve(*read).minCurve : row.curve(*read).maxCurve;
        if (row.line == nullptr)
        {
            EXPECT_EQ(log.Count("finite"), 0);
            // Two keys means that the stored curve, infinity included, came through the load.
            EXPECT_EQ(loaded.GetKeyCount(), 2);
            continue;
        }
        EXPECT_EQ(log.Count(row.line), 1);
        // Asserted before the loop, which indexes both curves with the same key.
        ASSERT_EQ(loaded.GetKeyCount(), defaults.GetKeyCount());
        for (int key = 0; key < loaded.GetKeyCount(); ++key)
            EXPECT_EQ(loaded.GetKey(key).value, defaults.GetKey(key).value) << key;
        // The random value 0.5 lies between the two curves, so in the random state both the min
        // and the max curve contribute to the result.
        EXPECT_TRUE(std::isfinite(Evaluate(row.curve(*read), 0.75f, 0.5f)));
    }
}

// The image stores randomDirection as false for both types. Type 4 must come back true and type 5
// false, so the conversion has to look at the type and not merely at the version.
TEST_F(ParticleSystemTest, ShapesStoredAtVersionOneEmitConesInRandomDirections)
{
    for (int type : { 4, 5 })
    {
        StoredWithOldShape stored;
        stored.ShapeModule.type = type;
        DataFileBuilder builder;
        // The struct is stored under the component's class ID and type name, so the loader creates
        // a real ParticleSystem and fills it from this older layout.
        builder.AddValue(1, kParticleSystemClassID, "ParticleSystem", stored);
        ParticleSystem* read = LoadFromFile(builder);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetShapeModule().type, type);
        EXPECT_EQ(read->GetShapeModule().randomDirection, type == 4) << type;
    }
    // Version 2 keeps the stored flag.
    ParticleSystem* written = MakeSystem();
    ParticleSystem* read = Make<ParticleSystem>(kParticleSystemClassID);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, ObjectTransferTest::WriteObject<false>(*written)));
    EXPECT_FALSE(read->GetShapeModule().randomDirection);
}

// Each row changes one setting on a new system, so an unsupported result can be traced to that
// setting. The first row changes nothing and shows that the defaults do support the closed form.
TEST_F(ParticleSystemTest, ModulesThatNeedStepsOrWorldSpaceTurnTheClosedFormPathOff)
{
    struct Row
    {
        const char* name;
        void (*change)(ParticleSystem&);
        bool supports;
    };
    const Row rows[] = {
        { "defaults", [](ParticleSystem&) {}, true },
        { "world space", [](ParticleSystem& s) { s.SetSimulationSpace(kSimulationSpaceWorld); }, false },
        { "random lifetimes", [](ParticleSystem& s) { s.GetInitialModule().startLifetime.minMaxState = kMinMaxStateRandomConstants; }, false },
        { "distance emission", [](ParticleSystem& s) { s.GetEmissionModule().emissionData.m_Type = kEmissionTypeDistance; }, false },
        { "collision", [](ParticleSystem& s) { s.GetCollisionModule().enabled = true; }, false },
        { "sub-emitters", [](ParticleSystem& s) { s.GetSubModule().enabled = true; }, false },
        { "clamped velocity", [](ParticleSystem& s) { s.GetClampVelocityModule().enabled = true; }, false },
        { "size by speed, which draws at render time", [](ParticleSystem& s) { s.GetSizeBySpeedModule().enabled = true; }, true },
    };
    for (const Row& row : rows)
    {
        ParticleSystem* system = MakeSystem();
        row.change(*system);
        // Asked directly from the settings, without playing the system, so no flag kept from an
        // earlier restart can affect the answer.
        EXPECT_EQ(ParticleSystem::DetermineSupportsProcedural(*system), row.supports) << row.name;
    }
}

TEST_F(ParticleSystemTest, PlayRestartsAStoppedSystemAndResumesAPausedOne)
{
    ParticleSystem* system = MakeSystem();
    system->SetStartDelay(0.5f);
    system->Play();
    ParticleSystemState& state = system->GetState();
    EXPECT_TRUE(system->IsPlaying());
    // Play loads the countdown from the start delay. The setting itself stays as it was, ready for
    // the next restart.
    EXPECT_EQ(state.delayT, 0.5f);
    EXPECT_EQ(system->GetEmittersIndex(), 0);

    // Playing again without a pause restarts: it is still marked stopped.
    state.t = 2.0f;
    // These values are set away from their starting ones so that the restart has something to
    // undo; delayT is zeroed for the same reason, as a restart must bring it back to 0.5.
    state.numLoops = 3;
    state.accumulatedDt = 0.25f;
    state.emissionState.toEmitAccumulator = 0.7f;
    state.delayT = 0.0f;
    system->Play();
    EXPECT_EQ(state.t, 0.0f);
    EXPECT_EQ(state.numLoops, 0);
    EXPECT_EQ(state.accumulatedDt, 0.0f);
    EXPECT_EQ(state.emissionState.toEmitAccumulator, 0.0f);
    EXPECT_EQ(state.delayT, 0.5f);
    // The system was already listed when it was played again. A second entry would have it updated
    // twice in a frame.
    EXPECT_EQ(Listed().size(), 1u);

    system->Pause();
    EXPECT_TRUE(system->IsPaused());
    // Pausing takes the system out of the list, and -1 is the index of a system that is not
    // listed.
    EXPECT_EQ(system->GetEmittersIndex(), -1);
    state.t = 2.0f;
    state.numLoops = 3;
    system->Play();
    EXPECT_TRUE(system->IsPlaying());
    // Resuming keeps the time and the loop count, unlike the restart above, and puts the system
    // back in the list.
    EXPECT_EQ(state.t, 2.0f);
    EXPECT_EQ(state.numLoops, 3);
    EXPECT_EQ(system->GetEmittersIndex(), 0);

    // Stop ends emission but not playback: the system still counts as playing and alive. It is the
    // Clear below, coming after emission has stopped, that ends it and takes it off the list.
    system->Stop();
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_TRUE(state.stopEmitting);
    EXPECT_TRUE(system->IsAlive());
    system->Clear();
    EXPECT_TRUE(system->IsStopped());
    EXPECT_FALSE(system->IsAlive());
    EXPECT_EQ(system->GetEmittersIndex(), -1);
}

TEST_F(ParticleSystemTest, ASubEmitterOrAnInactiveSystemIgnoresPlay)
{
    ParticleSystem* subEmitter = MakeSystem("sub");
    // Set straight in the state, so no parent system is needed for the test.
    subEmitter->GetState().isSubEmitter = true;
    subEmitter->Play();
    EXPECT_FALSE(subEmitter->IsPlaying());
    EXPECT_EQ(subEmitter->GetEmittersIndex(), -1);

    ParticleSystem* inactive = MakeSystem("inactive");
    inactive->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    inactive->Play();
    // KeepUpdating could also list a system, so it has to respect the inactive object just as Play
    // does. The empty list below covers both calls.
    inactive->KeepUpdating();
    EXPECT_FALSE(inactive->IsPlaying());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ParticleSystemTest, ParticlesFromOutsideKeepAPlayingSystemUpdatingWithoutItsOwnEmission)
{
    ParticleSystem* system = MakeSystem();
    system->Play();
    EXPECT_FALSE(system->GetState().stopEmitting);
    // Called on a system that is already listed and emitting: it must turn emission off without
    // adding a second entry.
    system->KeepUpdating();
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_TRUE(system->GetState().stopEmitting);
    EXPECT_EQ(Listed().size(), 1u);

    // Clearing a system that no longer emits stops it and takes it out of the list.
    system->GetParticles().AddParticle(ParticleSystemParticle());
    // Emission is already off here, so clearing leaves nothing to update. The particle added
    // before makes the zero count below meaningful.
    system->Clear();
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_EQ(system->GetParticleCount(), 0);
    EXPECT_TRUE(Listed().empty());
}

// A removal fills the freed slot with the last entry and must correct that entry's stored index as
// well. The test checks both sides, since a stale index would make a later removal take out the
// wrong system.
TEST_F(ParticleSystemTest, LeavingTheListMovesTheLastSystemIntoTheFreedSlot)
{
    SetIsWorldPlaying(true);
    ParticleSystem* first = MakeSystem("first");
    ParticleSystem* second = MakeSystem("second");
    ParticleSystem* third = MakeSystem("third");
    ParticleSystem* fourth = MakeSystem("fourth");
    // Playing on awake listed them in order.
    ASSERT_EQ(Listed().size(), 4u);
    EXPECT_EQ(third->GetEmittersIndex(), 2);

    // The list goes from first, second, third, fourth to fourth, second, third: the last entry
    // moves from slot 3 to slot 0.
    first->Pause();
    EXPECT_EQ(fourth->GetEmittersIndex(), 0);
    EXPECT_EQ(Listed()[0], fourth);

    // Slot 1 is freed and third, now the last entry, moves from slot 2 into it, leaving fourth,
    // third.
    second->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_EQ(second->GetEmittersIndex(), -1);
    EXPECT_EQ(third->GetEmittersIndex(), 1);
    EXPECT_EQ(Listed()[1], third);

    // Moves the clock past zero, so that a cull time that was never recorded can be told from a
    // real one.
    GetTimeManager().Update();
    GetTimeManager().Update();
    third->GetParticles().AddParticle(ParticleSystemParticle());
    // Culling drops the particles, notes the current time and takes the system out of the list.
    third->Cull();
    EXPECT_TRUE(third->GetState().culled);
    EXPECT_EQ(third->GetParticleCount(), 0);
    EXPECT_DOUBLE_EQ(third->GetState().cullTime, GetTimeManager().GetCurTime());
    EXPECT_GT(third->GetState().cullTime, 0.0);
    EXPECT_EQ(Listed().size(), 1u);
    // The culled system was the last entry, so nothing had to move and fourth keeps its index.
    EXPECT_EQ(fourth->GetEmittersIndex(), 0);

    // A system destroyed while listed leaves the list with it.
    DestroySingleObject(fourth);
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ParticleSystemTest, CullingHappensOnlyWhileTheWorldPlays)
{
    ParticleSystem* system = MakeSystem();
    system->Play();
    // The fixture leaves the world not playing, so this call must change nothing, even though the
    // system is listed.
    system->Cull();
    EXPECT_FALSE(system->GetState().culled);
    EXPECT_EQ(Listed().size(), 1u);

    SetIsWorldPlaying(true);
    // Stopped before it is culled, so that the return to view below has a system it must not start
    // again.
    system->Stop();
    system->Cull();
    EXPECT_TRUE(system->GetState().culled);
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_TRUE(Listed().empty());

    // Becoming visible clears the flag; a stopped system stays as it is.
    system->RendererBecameVisible();
    EXPECT_FALSE(system->GetState().culled);
    EXPECT_FALSE(system->IsPlaying());

    // Without a renderer in the scene there is nothing to cull for.
    system->Play();
    system->RendererBecameInvisible();
    EXPECT_FALSE(system->GetState().culled);
    system->AddParticleSystemRenderer();
    // Destroyed with the test's objects: a renderer left behind stays in the renderers' update list.
    m_Created.push_back(system->GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>());
    system->RendererBecameInvisible();
    // Having the renderer component is not enough by itself to make the system cull.
    EXPECT_FALSE(system->GetState().culled);
    // Takes the playing system off the list, which the fixture expects to be empty at the end.
    system->Pause();
}

TEST_F(ParticleSystemTest, PlayOnAwakeOnlyWhileTheWorldPlays)
{
    ParticleSystem* idle = MakeSystem("idle");
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_EQ(idle->GetEmittersIndex(), -1);
    // Turned off before the world starts playing, so that the later reactivation tests the setting
    // and not the state of the world.
    idle->SetPlayOnAwake(false);

    SetIsWorldPlaying(true);
    ParticleSystem* playing = MakeSystem("playing");
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_EQ(playing->GetEmittersIndex(), 0);
    // Deactivating and activating wakes the system a second time, now in a playing world. With
    // playOnAwake off it must stay idle.
    idle->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    idle->GetGameObjectPtr()->Activate();
    EXPECT_FALSE(idle->IsPlaying());

    // Deactivation only takes a system out of the list; woken again it rejoins it.
    playing->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    EXPECT_TRUE(Listed().empty());
    // Turned off so that the awake play cannot be what relists the system. It rejoins because it
    // was still playing when it was deactivated.
    playing->SetPlayOnAwake(false);
    playing->GetGameObjectPtr()->Activate();
    EXPECT_EQ(playing->GetEmittersIndex(), 0);
    playing->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
}

// Both rows use Simulate with prewarming on and end stopped and empty, but for different reasons.
// The flag in the row tells them apart by whether the precision message is logged.
TEST_F(ParticleSystemTest, PrewarmingThatRunsOutOfFloatPrecisionStopsAndEmptiesTheSystem)
{
    struct Row
    {
        const char* name;
        bool looping;
        float lifetime;
        float simulated;
        bool precisionMessage;
    };
    // Near a billion, neighbouring floats are 64 apart, so adding a step of a fraction of a second
    // rounds back to the same number and a loop waiting for the time to advance would not end. The
    // second row asks for 10 seconds with lifetimes of 1.
    const Row rows[] = {
        // Adding the fixed step to a start a billion seconds back changes nothing.
        { "a lifetime of a billion seconds", true, 1e9f, 0.0f, true },
        // Nothing can be alive past the duration and the longest lifetime.
        { "a non-looping system asked past its end", false, 1.0f, 10.0f, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystem* system = MakeSystem();
        system->GetReadOnlyState().prewarm = true;
        system->SetLoop(row.looping);
        // The lifetime curve's keys hold the value; its constant stays within its limits.
        MinMaxCurve& lifetime = system->GetInitialModule().startLifetime;
        lifetime.minMaxState = kMinMaxStateCurve;
        const AnimationCurve::Keyframe keys[] = { AnimationCurve::Keyframe(0.0f, row.lifetime), AnimationCurve::Keyframe(1.0f, row.lifetime) };
        // Equal values at both ends make the curve flat, so the longest lifetime is exactly the
        // row's value.
        lifetime.maxCurve.Assign(keys, keys + 2);
        system->Play(false);
        system->GetParticles().AddParticle(ParticleSystemParticle());

        TestLogCapture log;
        system->Simulate(row.simulated, true);
        // Compared with the flag instead of expected true, so the second row also proves that the
        // message is absent.
        EXPECT_EQ(log.Contains("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value."), row.precisionMessage);
        // Stopped and not paused, which sets this early exit apart from an ordinary Simulate.
        EXPECT_TRUE(system->IsStopped());
        EXPECT_EQ(system->GetParticleCount(), 0);
        EXPECT_EQ(system->GetEmittersIndex(), -1);
    }
}

// Simulate moves the system on by itself, so afterwards it must not be left in the list, where the
// frame update would advance it as well. The second call shows that this also holds when it starts
// from a paused system.
TEST_F(ParticleSystemTest, SimulatingLeavesTheSystemPausedOutOfTheList)
{
    ParticleSystem* system = MakeSystem();
    system->Play();
    system->Simulate(1.0f, true);
    EXPECT_TRUE(system->IsPaused());
    EXPECT_EQ(system->GetEmittersIndex(), -1);
    system->Simulate(0.5f, false);
    EXPECT_TRUE(system->IsPaused());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ParticleSystemTest, PropertiesStoreTheirValuesAndSomeInvalidateTheClosedFormPath)
{
    // One system serves all the rows, so the values set in the loop can be read back together
    // after it.
    ParticleSystem* system = MakeSystem();
    struct Row
    {
        const char* name;
        void (*set)(ParticleSystem&);
        bool invalidates;
    };
    const Row rows[] = {
        { "start lifetime", [](ParticleSystem& s) { s.SetStartLifeTime(3.0f); }, true },
        { "start speed", [](ParticleSystem& s) { s.SetStartSpeed(4.0f); }, true },
        { "emission rate", [](ParticleSystem& s) { s.SetEmissionRate(12.0f); }, true },
        { "emission switch", [](ParticleSystem& s) { s.SetEnableEmission(false); }, true },
        { "gravity", [](ParticleSystem& s) { s.SetGravityModifier(0.5f); }, true },
        { "start size", [](ParticleSystem& s) { s.SetStartSize(2.0f); }, false },
        { "start rotation", [](ParticleSystem& s) { s.SetStartRotation(0.25f); }, false },
        { "playback speed", [](ParticleSystem& s) { s.SetPlaybackSpeed(-2.0f); }, false },
    };
    for (const Row& row : rows)
    {
        // Cleared before each setter, since a flag left by the previous row would hide a setter
        // that does not raise it.
        system->GetState().invalidateProcedural = false;
        row.set(*system);
        EXPECT_EQ(system->GetState().invalidateProcedural, row.invalidates) << row.name;
    }
    EXPECT_EQ(system->GetStartLifeTime(), 3.0f);
    EXPECT_EQ(system->GetStartSpeed(), 4.0f);
    EXPECT_EQ(system->GetEmissionRate(), 12.0f);
    EXPECT_FALSE(system->GetEnableEmission());
    EXPECT_EQ(system->GetGravityModifier(), 0.5f);
    EXPECT_EQ(system->GetStartSize(), 2.0f);
    EXPECT_EQ(system->GetStartRotation(), 0.25f);
    // Stored unclamped until the next transfer.
    EXPECT_EQ(system->GetPlaybackSpeed(), -2.0f);
    // The optimized forms follow the new constant.
    MinMaxCurve& lifetime = system->GetInitialModule().startLifetime;
    lifetime.BuildOptimizedCurves();
    // The optimized form has just been built from the old value. A setter that changed the scalar
    // alone would leave the evaluation below at 3 instead of 7.
    system->SetStartLifeTime(7.0f);
    EXPECT_FLOAT_EQ(lifetime.optimizedCurves.max.Evaluate(0.5f), 7.0f);

    system->SetStartColor(ColorRGBAf(1.5f, -1.0f, 0.5f, 1.0f));
    // The colour is kept in bytes: 1.5 is limited to 255, -1 to 0, and 0.5 gives 127.5, which
    // rounds to 128. Reading it back therefore gives 128/255, about 0.502, and not 0.5.
    EXPECT_EQ(system->GetInitialModule().startColor.maxColor, ColorRGBA32(255, 0, 128, 255));
    const ColorRGBAf color = system->GetStartColor();
    EXPECT_FLOAT_EQ(color.b, 128.0f / 255.0f);

    system->SetSimulationSpace(kSimulationSpaceWorld);
    // The simulation space has no field of its own; it is held in moveWithTransform, which is
    // false for world space.
    EXPECT_FALSE(system->GetReadOnlyState().moveWithTransform);
    EXPECT_EQ(system->GetSimulationSpace(), kSimulationSpaceWorld);
    system->SetSimulationSpace(kSimulationSpaceLocal);
    EXPECT_TRUE(system->GetReadOnlyState().moveWithTransform);

    system->SetMaxNumParticles(-3);
    // Like the playback speed, the setter keeps a negative limit as given. Loading is what raises
    // such a value to 0.
    EXPECT_EQ(system->GetMaxNumParticles(), -3);
    system->SetMaxNumParticles(50);
    // The smaller of the request and the limit: 80 is cut to 50, while 20 passes unchanged.
    EXPECT_EQ(system->LimitParticleCount(80), 50);
    EXPECT_EQ(system->LimitParticleCount(20), 20);
    system->GetEmissionModule().emissionData.m_Type = kEmissionTypeDistance;
    EXPECT_TRUE(system->GetIsDistanceEmitter());
}

TEST_F(ParticleSystemTest, ChannelsGoOnInBothStorages)
{
    ParticleSystem* system = MakeSystem();
    // Two particles exist before the channels are switched on, so the arrays allocated afterwards
    // have to take their size from the existing count.
    system->GetParticles().array_resize(2);
    system->SetUsesRotationalSpeed();
    system->AllocateAllStructuresOfArrays();
    // The live and the staging storage must agree on their channels, or particles passed from one
    // to the other would lose or misread data.
    for (ParticleSystemParticles* storage : { &system->GetParticles(), &system->GetParticlesStaging() })
    {
        EXPECT_TRUE(storage->usesRotationalSpeed);
        EXPECT_TRUE(storage->usesAxisOfRotation);
        EXPECT_EQ(storage->numEmitAccumulators, 2);
    }
    EXPECT_EQ(system->GetParticles().axisOfRotation.size(), 2u);
    // Sets the number of accumulators outright: it goes down from 2 to 1 instead of keeping the
    // larger value.
    system->SetUsesEmitAccumulator(1);
    EXPECT_EQ(system->GetParticlesStaging().numEmitAccumulators, 1);
}

TEST_F(ParticleSystemTest, TheGlobalSeedCountsOnFromItsStartAndSeedsTheGenerators)
{
    ResetGlobalRandomSeed();
    EXPECT_EQ(GetGlobalRandomSeed(), 4920u);
    EXPECT_EQ(GetGlobalRandomSeed(), 4921u);

    ParticleSystem* system = MakeSystem();
    // Reset again so that the expected numbers do not depend on seeds drawn while the system was
    // made.
    ResetGlobalRandomSeed();
    system->GetInitialModule().ResetSeed(system->GetReadOnlyState());
    // With no seed of its own the system draws the next global one, the first after the reset.
    EXPECT_EQ(system->GetInitialModule().GetRandom().GetSeed(), 4920u);
    system->SetRandomSeed(77);
    system->GetShapeModule().ResetSeed(system->GetReadOnlyState());
    EXPECT_EQ(system->GetShapeModule().GetRandom().GetSeed(), 77u);
    // The shape module used the system's own seed 77 and drew nothing, so the global count has
    // moved by one since the reset.
    EXPECT_EQ(GetGlobalRandomSeed(), 4921u);
}

TEST_F(ParticleSystemTest, PlaybackTicksWrapOnceWhenLoopingAndStopAtTheEndOtherwise)
{
    ParticleSystemReadOnlyState timing;
    timing.lengthInSec = 2.0f;
    ParticleSystemState state;
    state.t = 1.5f;
    // 1.5 + 5 = 6.5, and one duration of 2 is taken off, giving 4.5. The time is still past the
    // end, which shows that a tick wraps once and counts one loop however long it is.
    state.Tick(timing, 5.0f);
    EXPECT_FLOAT_EQ(state.t, 4.5f);
    EXPECT_EQ(state.numLoops, 1);
    timing.looping = false;
    // 4.5 + 1 = 5.5 is limited to the duration of 2, and the loop count stays where it was.
    state.Tick(timing, 1.0f);
    EXPECT_EQ(state.t, 2.0f);
    EXPECT_EQ(state.numLoops, 1);
}

TEST_F(ParticleSystemTest, ResetAddsARendererWithAnEmptyMaterialSlotUnlessOneIsThere)
{
    Korva::GameObject* gameObject = MakeGameObject("smoke");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->Activate();

    std::string error;
    // AddComponent, unlike the internal call the fixture uses, also runs the reset that adds the
    // renderer.
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*gameObject, kParticleSystemClassID, nullptr, &error));
    ASSERT_NE(system, nullptr) << error;
    m_Created.push_back(system);
    Renderer* renderer = static_cast<Renderer*>(gameObject->QueryComponentImplementation(kParticleSystemRendererClassID));
    ASSERT_NE(renderer, nullptr);
    // Both components are handed to the fixture, which destroys them with the test's other
    // objects.
    m_Created.push_back(renderer);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);

    // Counted after the first reset, so the one below has to find the existing renderer and add
    // nothing.
    const int components = gameObject->GetComponentCount();
    system->SmartReset();
    EXPECT_EQ(gameObject->GetComponentCount(), components);
    EXPECT_EQ(GetDefaultParticleMaterial(), nullptr);
}

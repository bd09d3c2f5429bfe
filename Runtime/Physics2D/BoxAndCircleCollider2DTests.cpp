// Tests of the box and circle colliders: what their setters store and the shapes they build under
// scales and rotations, setters that build nothing (a disabled circle, the same value again),
// shapes that are not finite, the fit to a renderer's bounds, and their stored forms, pinned by
// hand-built bytes and taken through every transfer function.
#include "Runtime/Physics2D/BoxCollider2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"

namespace
{
const float kInfinity2D = std::numeric_limits<float>::infinity();
const float kNaN2D = std::numeric_limits<float>::quiet_NaN();


// Only for a collider whose first fixture has a polygon shape: the list is not tested for being
// empty and the cast is not checked, so the tests assert the fixture count before they call it.
const b2PolygonShape& PolygonOf(const Collider2D& collider)
{
    return *static_cast<const b2PolygonShape*>(collider.GetFixtures()[0]->GetShape());
}

const b2CircleShape& CircleOf(const Collider2D& collider)
{
    return *static_cast<const b2CircleShape*>(collider.GetFixtures()[0]->GetShape());
}

class BoxAndCircleCollider2DTest : public Physics2DFixture
{
};
}

// Each row places a transform, sets size and centre through the setters, then compares what the
// getter returns with the shape Box2D received. The stored value knows only the setter's limits;
// scale, rotation and position go into the built shape alone.
TEST_F(BoxAndCircleCollider2DTest, SettersStoreTheirLimitsAndShapesFollowScaleRotationAndCentre)
{
    const float thirtyDegrees = 0.5235988f;
    const struct
    {
        const char* name;
        bool circle;
        Vector3f position;
        float degrees;
        // The sign does not matter to the extents: a box 2 wide under -3 gets the half-width 2 × 3
        // / 2 = 3. A circle takes the larger factor, so radius 0.5 under (2, 4) becomes 2. Under a
        // scale of 0 the minimum holds instead, 0.00005 for a half side and 0.0001 for a radius.
        Vector3f scale;
        // Set on the collider: the box's size or the circle's radius in x, and the centre.
        Vector2f size;
        Vector2f centre;
        // What the getter returns after clamping: each box side is at least 0.0001, the radius
        // between 0.0001 and 1000000. So the size (-2, 1) is stored as (0.0001, 1).
        Vector2f storedSize;
        // Half-extents of the box, or the circle's radius in x.
        Vector2f built;
        // In world coordinates: the position plus the scaled and turned centre. At (1, 2), turned
        // 30 degrees, the centre (1, 0) lands on (1 + cos 30°, 2 + sin 30°) = (1.8660254, 2.5);
        // under scale (-3, 1) the centre (1, 0.5) becomes (-3, 0.5).
        b2Vec2 builtCentre;
        // In radians, and compared for boxes only: the loop leaves a circle's row before the angle
        // is checked.
        float builtAngle;
    } rows[] = {
        { "box size (0, 5)", false, Vector3f(0, 0, 0), 0.0f, Vector3f(1, 1, 1), Vector2f(0, 5), Vector2f(0, 0), Vector2f(0.0001f, 5), Vector2f(0.00005f, 2.5f), b2Vec2(0, 0), 0.0f },
        { "box size (-2, 1)", false, Vector3f(0, 0, 0), 0.0f, Vector3f(1, 1, 1), Vector2f(-2, 1), Vector2f(0, 0), Vector2f(0.0001f, 1), Vector2f(0.00005f, 0.5f), b2Vec2(0, 0), 0.0f },
        // The scale mirrors the centre, not the size.
        { "box (2, 1) under lossy scale (-3, 1)", false, Vector3f(0, 0, 0), 0.0f, Vector3f(-3, 1, 1), Vector2f(2, 1), Vector2f(1, 0.5f), Vector2f(2, 1), Vector2f(3, 0.5f), b2Vec2(-3, 0.5f), 0.0f },
        { "static box turned 30 degrees", false, Vector3f(1, 2, 0), 30.0f, Vector3f(1, 1, 1), Vector2f(1, 1), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0.5f, 0.5f), b2Vec2(1.8660254f, 2.5f), thirtyDegrees },
        { "box under scale (0, 0)", false, Vector3f(1, 1, 0), 0.0f, Vector3f(0, 0, 1), Vector2f(1, 1), Vector2f(1, 1), Vector2f(1, 1), Vector2f(0.00005f, 0.00005f), b2Vec2(1, 1), 0.0f },
        { "circle under scale (0, 0)", true, Vector3f(1, 1, 0), 0.0f, Vector3f(0, 0, 1), Vector2f(0.5f, 0), Vector2f(1, 1), Vector2f(0.5f, 0), Vector2f(0.0001f, 0), b2Vec2(1, 1), 0.0f },
        { "circle 0.5 under scale (2, 4)", true, Vector3f(0, 0, 0), 0.0f, Vector3f(2, 4, 1), Vector2f(0.5f, 0), Vector2f(0, 0), Vector2f(0.5f, 0), Vector2f(2, 0), b2Vec2(0, 0), 0.0f },
        { "circle turned 30 degrees", true, Vector3f(1, 2, 0), 30.0f, Vector3f(1, 1, 1), Vector2f(1, 0), Vector2f(1, 0), Vector2f(1, 0), Vector2f(1, 0), b2Vec2(1.8660254f, 2.5f), 0.0f },
        { "circle radius 0", true, Vector3f(0, 0, 0), 0.0f, Vector3f(1, 1, 1), Vector2f(0, 0), Vector2f(0, 0), Vector2f(0.0001f, 0), Vector2f(0.0001f, 0), b2Vec2(0, 0), 0.0f },
        { "circle radius 5000000", true, Vector3f(0, 0, 0), 0.0f, Vector3f(1, 1, 1), Vector2f(5000000, 0), Vector2f(0, 0), Vector2f(1000000, 0), Vector2f(1000000, 0), b2Vec2(0, 0), 0.0f },
    };
    for (const auto& row : rows)
    {
        Transform* transform = MakeTransform(row.name, row.position);
        transform->SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, row.degrees * 0.017453292f)));
        transform->SetLocalScale(row.scale);
        Collider2D* collider;
        if (row.circle)
        {
            CircleCollider2D* circle = AddReset<CircleCollider2D>(*transform, kCircleCollider2DClassID);
            circle->SetRadius(row.size.x);
            circle->SetCenter(row.centre);
            EXPECT_EQ(circle->GetRadius(), row.storedSize.x) << row.name;
            collider = circle;
        }
        else
        {
            BoxCollider2D* box = AddReset<BoxCollider2D>(*transform, kBoxCollider2DClassID);
            box->SetSize(row.size);
            box->SetCenter(row.centre);
            EXPECT_EQ(box->GetSize(), row.storedSize) << row.name;
            collider = box;
        }
        ASSERT_EQ(collider->GetFixtures().size(), 1u) << row.name;
        // The row adds no rigid body, so the fixture hangs on the shared ground body; that is why
        // the shape's own coordinates already contain position and rotation.
        EXPECT_EQ(collider->GetFixtures()[0]->GetBody(), GetPhysicsGroundBody()) << row.name;
        if (row.circle)
        {
            const b2CircleShape& circle = CircleOf(*collider);
            EXPECT_FLOAT_EQ(circle.m_radius, row.built.x) << row.name;
            EXPECT_NEAR(circle.m_p.x, row.builtCentre.x, 1e-5f) << row.name;
            EXPECT_NEAR(circle.m_p.y, row.builtCentre.y, 1e-5f) << row.name;
            continue;
        }
        const b2PolygonShape& polygon = PolygonOf(*collider);
        ASSERT_EQ(polygon.m_count, 4) << row.name;
        EXPECT_FLOAT_EQ(polygon.m_radius, 0.01f) << row.name << ": Box2D's polygon skin";
        // Vertices 0 to 1 form the bottom edge and 1 to 2 the side, counter-clockwise as Box2D
        // keeps polygons. Half of each edge's length is a half-extent, and the bottom edge's
        // direction gives the turn, which stays 0 under the mirrored scale.
        const b2Vec2 bottom = polygon.m_vertices[1] - polygon.m_vertices[0];
        const b2Vec2 side = polygon.m_vertices[2] - polygon.m_vertices[1];
        // Read back from vertices placed in floats around the centre.
        EXPECT_NEAR(bottom.Length() * 0.5f, row.built.x, row.built.x * 1e-4f + 1e-7f) << row.name;
        // A relative part for large boxes and an absolute one for tiny boxes: from 1 upwards
        // neighbouring floats are about 1.2e-7 apart, so a half side of 0.00005 around (1, 1)
        // cannot be read back exactly. For it the tolerance comes to 1.05e-7.
        EXPECT_NEAR(side.Length() * 0.5f, row.built.y, row.built.y * 1e-4f + 1e-7f) << row.name;
        EXPECT_NEAR(std::atan2(bottom.y, bottom.x), row.builtAngle, 1e-5f) << row.name;
        EXPECT_NEAR(polygon.m_centroid.x, row.builtCentre.x, 1e-5f) << row.name;
        EXPECT_NEAR(polygon.m_centroid.y, row.builtCentre.y, 1e-5f) << row.name;
    }
}

TEST_F(BoxAndCircleCollider2DTest, ADisabledCircleStoresItsRadiusAndBuildsItWhenEnabled)
{
    CircleCollider2D* circle = MakeCircle("circle", Vector3f(0.0f, 0.0f, 0.0f));
    circle->SetEnabled(false);
    circle->SetRadius(2.0f);
    EXPECT_EQ(circle->GetRadius(), 2.0f);
    EXPECT_TRUE(circle->GetFixtures().empty());
    // The ground body must be empty too: a fixture left there would still collide although the
    // collider no longer lists it.
    EXPECT_EQ(GetPhysicsGroundBody()->GetFixtureList(), nullptr);
    // Enabling builds from the stored radius, so the value set while disabled is not lost.
    circle->SetEnabled(true);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(CircleOf(*circle).m_radius, 2.0f);
}

TEST_F(BoxAndCircleCollider2DTest, SettingTheSameSizeCentreOrRadiusAgainNeverRebuilds)
{
    BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f));
    box->SetSize(Vector2f(2.0f, 3.0f));
    box->SetCenter(Vector2f(1.0f, 0.0f));
    CircleCollider2D* circle = MakeCircle("circle", Vector3f(0.0f, 0.0f, 0.0f));
    circle->SetRadius(2.0f);
    circle->SetCenter(Vector2f(0.0f, 1.0f));
    // The marks sit on the fixtures built so far, and a rebuild replaces those, so a mark that is
    // still there shows that nothing was rebuilt.
    MarkFixtures(*box);
    MarkFixtures(*circle);

    box->SetSize(Vector2f(2.0f, 3.0f));
    box->SetCenter(Vector2f(1.0f, 0.0f));
    circle->SetRadius(2.0f);
    circle->SetCenter(Vector2f(0.0f, 1.0f));
    EXPECT_TRUE(KeptMarkedFixtures(*box));
    EXPECT_TRUE(KeptMarkedFixtures(*circle));
    // The counter-check: one changed component each, the height from 3 to 4 and the centre's y
    // from 1 to 2, must rebuild. Without it, marks that survive everything would pass the test
    // too.
    box->SetSize(Vector2f(2.0f, 4.0f));
    circle->SetCenter(Vector2f(0.0f, 2.0f));
    EXPECT_FALSE(KeptMarkedFixtures(*box));
    EXPECT_FALSE(KeptMarkedFixtures(*circle));
}

TEST_F(BoxAndCircleCollider2DTest, AShapeSetNotFiniteBuildsNoFixtureUntilItIsFiniteAgain)
{
    BoxCollider2D* box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f));
    CircleCollider2D* circle = MakeCircle("circle", Vector3f(5.0f, 0.0f, 0.0f));
    const struct
    {
        const char* name;
        void (*spoil)(BoxCollider2D&, CircleCollider2D&);
        void (*mend)(BoxCollider2D&, CircleCollider2D&);
        bool box;
    } rows[] = {
        { "an infinite box size", [](BoxCollider2D& b, CircleCollider2D&) { b.SetSize(Vector2f(kInfinity2D, 1.0f)); }, [](BoxCollider2D& b, CircleCollider2D&) { b.SetSize(Vector2f(1.0f, 1.0f)); }, true },
        { "a NaN box centre", [](BoxCollider2D& b, CircleCollider2D&) { b.SetCenter(Vector2f(kNaN2D, 0.0f)); }, [](BoxCollider2D& b, CircleCollider2D&) { b.SetCenter(Vector2f(0.0f, 0.0f)); }, true },
        { "a NaN radius", [](BoxCollider2D&, CircleCollider2D& c) { c.SetRadius(kNaN2D); }, [](BoxCollider2D&, CircleCollider2D& c) { c.SetRadius(1.0f); }, false },
        { "an infinite circle centre", [](BoxCollider2D&, CircleCollider2D& c) { c.SetCenter(Vector2f(0.0f, -kInfinity2D)); }, [](BoxCollider2D&, CircleCollider2D& c) { c.SetCenter(Vector2f(0.0f, 0.0f)); }, false },
    };
    for (const auto& row : rows)
    {
        Collider2D& collider = row.box ? static_cast<Collider2D&>(*box) : static_cast<Collider2D&>(*circle);
        row.spoil(*box, *circle);
        EXPECT_TRUE(collider.GetFixtures().empty()) << row.name;
        EXPECT_FALSE(collider.UsesGroundBody()) << row.name;
        Step();
        row.mend(*box, *circle);
        ASSERT_EQ(collider.GetFixtures().size(), 1u) << row.name;
        // Asks at the collider's own position, (0, 0) for the box and (5, 0) for the circle, so
        // the mended shape must be back in its place, not merely exist.
        EXPECT_TRUE(collider.OverlapPoint(row.box ? Vector2f(0.0f, 0.0f) : Vector2f(5.0f, 0.0f))) << row.name;
    }
    // An infinite radius is clamped and builds.
    circle->SetRadius(kInfinity2D);
    // Infinity can be compared with a limit and comes out as 1000000, whereas the NaN radius above
    // builds nothing.
    EXPECT_EQ(circle->GetRadius(), 1000000.0f);
    EXPECT_EQ(circle->GetFixtures().size(), 1u);
}

// Reading fills the fields without the setters, so values outside the limits do arrive in an
// object; CheckConsistency must bring them back into range.
TEST_F(BoxAndCircleCollider2DTest, StoredSizesAndCentresOutsideTheirLimitsAreCorrectedByTheConsistencyCheck)
{
    const struct
    {
        const char* name;
        bool circle;
        // The box's size, or the circle's radius in x.
        Vector2f size;
        Vector2f centre;
        // One component that is not finite resets the whole value to its default: size (infinity,
        // 2) becomes (1, 1), a NaN radius 0.5, centre (NaN, 1) becomes (0, 0). Finite values are
        // clamped one by one instead, so (0, -5) becomes (0.0001, 0.0001) and 2000000 becomes
        // 1000000.
        Vector2f expectedSize;
        Vector2f expectedCentre;
    } rows[] = {
        { "an infinite size", false, Vector2f(kInfinity2D, 2.0f), Vector2f(3.0f, 4.0f), Vector2f(1.0f, 1.0f), Vector2f(3.0f, 4.0f) },
        { "a NaN size", false, Vector2f(2.0f, kNaN2D), Vector2f(3.0f, 4.0f), Vector2f(1.0f, 1.0f), Vector2f(3.0f, 4.0f) },
        { "a size of 0 and -5", false, Vector2f(0.0f, -5.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0001f, 0.0001f), Vector2f(0.0f, 0.0f) },
        { "a NaN box centre", false, Vector2f(2.0f, 3.0f), Vector2f(kNaN2D, 1.0f), Vector2f(2.0f, 3.0f), Vector2f(0.0f, 0.0f) },
        { "an infinite circle centre", true, Vector2f(2.0f, 0.0f), Vector2f(1.0f, -kInfinity2D), Vector2f(2.0f, 0.0f), Vector2f(0.0f, 0.0f) },
        { "a radius of 2000000", true, Vector2f(2000000.0f, 0.0f), Vector2f(1.0f, 2.0f), Vector2f(1000000.0f, 0.0f), Vector2f(1.0f, 2.0f) },
        { "a NaN radius", true, Vector2f(kNaN2D, 0.0f), Vector2f(1.0f, 2.0f), Vector2f(0.5f, 0.0f), Vector2f(1.0f, 2.0f) },
    };
    for (const auto& row : rows)
    {
        for (bool bigEndian : { false, true })
        {
            const std::string what = std::string(row.name) + (bigEndian ? ", big-endian" : ", little-endian");
            // The stored form is the base's fields, then size or radius, then the centre: four
            // floats for a box, three for a circle. The order of the appends matters, as nothing
            // in the bytes names a field.
            std::vector<uint8_t> bytes = StoredColliderBase(bigEndian);
            ObjectTransferTest::AppendFloat(bytes, row.size.x, bigEndian);
            if (!row.circle)
                ObjectTransferTest::AppendFloat(bytes, row.size.y, bigEndian);
            ObjectTransferTest::AppendFloat(bytes, row.centre.x, bigEndian);
            ObjectTransferTest::AppendFloat(bytes, row.centre.y, bigEndian);
            Collider2D* read = Make<Collider2D>(row.circle ? kCircleCollider2DClassID : kBoxCollider2DClassID);
            ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, bytes) : ObjectTransferTest::ReadObject<false>(*read, bytes)) << what;
            read->CheckConsistency();
            if (row.circle)
            {
                const CircleCollider2D& circle = static_cast<CircleCollider2D&>(*read);
                EXPECT_EQ(circle.GetRadius(), row.expectedSize.x) << what;
                EXPECT_EQ(circle.GetCenter(), row.expectedCentre) << what;
            }
            else
            {
                const BoxCollider2D& box = static_cast<BoxCollider2D&>(*read);
                EXPECT_EQ(box.GetSize(), row.expectedSize) << what;
                EXPECT_EQ(box.GetCenter(), row.expectedCentre) << what;
            }
        }
    }
}

TEST_F(BoxAndCircleCollider2DTest, AddedCollidersFitTheRenderersBoundsOrTakeTheDefaults)
{
    // The bounds have their centre at x = 0.2 and half-extents 1.5, 0.5 and 0.25, with the object
    // at x = 4. The fitted box is twice the x and y half-extents, (3, 1), and the circle takes the
    // larger of the two, 1.5; the depth is left out.
    Korva::GameObject& drawnObject = MakeDrawnGameObject("drawn", AABB(Vector3f(0.2f, 0.0f, 0.0f), Vector3f(1.5f, 0.5f, 0.25f)), Vector3f(4.0f, 0.0f, 0.0f));
    Korva::GameObject& plain = *MakeTransform("plain", Vector3f(0.0f, 0.0f, 0.0f))->GetGameObjectPtr();

    BoxCollider2D* box = AddAsAdded<BoxCollider2D>(drawnObject, kBoxCollider2DClassID);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), Vector2f(3.0f, 1.0f));
    EXPECT_NEAR(box->GetCenter().x, 0.2f, 1e-6f);
    EXPECT_EQ(box->GetCenter().y, 0.0f);
    ASSERT_EQ(box->GetFixtures().size(), 1u) << "built by the wake-up after the fit";
    EXPECT_NEAR(PolygonOf(*box).m_centroid.x, 4.2f, 1e-5f);
    CircleCollider2D* circle = AddAsAdded<CircleCollider2D>(drawnObject, kCircleCollider2DClassID);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRadius(), 1.5f);
    EXPECT_NEAR(circle->GetCenter().x, 0.2f, 1e-6f);

    // No renderer to fit, so the defaults stay: a 1 by 1 box at the origin and a radius of 0.5.
    BoxCollider2D* plainBox = AddAsAdded<BoxCollider2D>(plain, kBoxCollider2DClassID);
    ASSERT_NE(plainBox, nullptr);
    EXPECT_EQ(plainBox->GetSize(), Vector2f(1.0f, 1.0f));
    EXPECT_EQ(plainBox->GetCenter(), Vector2f(0.0f, 0.0f));
    CircleCollider2D* plainCircle = AddAsAdded<CircleCollider2D>(plain, kCircleCollider2DClassID);
    ASSERT_NE(plainCircle, nullptr);
    EXPECT_EQ(plainCircle->GetRadius(), 0.5f);
}

TEST_F(BoxAndCircleCollider2DTest, TheStoredFormsFollowTheColliderFieldsAndRoundTripThroughEveryTransferFunction)
{
    BoxCollider2D* box = Make<BoxCollider2D>(kBoxCollider2DClassID);
    box->Reset();
    box->SetIsTrigger(true);
    box->SetSize(Vector2f(2.5f, 0.75f));
    box->SetCenter(Vector2f(-1.0f, 3.0f));
    std::vector<uint8_t> expected = StoredColliderBase(false);
    // The trigger flag is the byte at offset 20 of the base's stored form; setting it by hand pins
    // its place as well as its value.
    expected[20] = 1;
    // Size before centre, x before y. These values are exact in binary, so the bytes can be
    // compared without a tolerance.
    for (float value : { 2.5f, 0.75f, -1.0f, 3.0f })
        ObjectTransferTest::AppendFloat(expected, value, false);
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*box), expected);

    CircleCollider2D* circle = Make<CircleCollider2D>(kCircleCollider2DClassID);
    circle->Reset();
    circle->SetRadius(1.25f);
    circle->SetCenter(Vector2f(0.5f, -0.5f));
    expected = StoredColliderBase(false);
    for (float value : { 1.25f, 0.5f, -0.5f })
        ObjectTransferTest::AppendFloat(expected, value, false);
    EXPECT_EQ(ObjectTransferTest::WriteObject<false>(*circle), expected);

    // The vectors are compact values in the type tree.
    for (Collider2D* collider : { static_cast<Collider2D*>(box), static_cast<Collider2D*>(circle) })
    {
        const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*collider);
        int compactVectors = 0;
        for (TypeTree::const_iterator child = tree.m_Children.begin(); child != tree.m_Children.end(); ++child)
        {
            if (std::string(child->m_Type.c_str()) == "Vector2f")
            {
                EXPECT_EQ(child->m_MetaFlag & 0x200000, 0x200000) << child->m_Name.c_str();
                ++compactVectors;
            }
            if (std::string(child->m_Name.c_str()) == "m_IsTrigger")
            {
                // The trigger is stored as a single byte, so padding must follow it for the next
                // field to start aligned.
                EXPECT_NE(child->m_MetaFlag & kMetaAlignAfter, 0);
            }
        }
        // The count keeps the loop from passing when it meets no vector at all. A box stores size
        // and centre, a circle only its centre, as the radius is a plain float.
        EXPECT_EQ(compactVectors, collider == box ? 2 : 1);
    }

    // The trigger flag is set and size and centre differ from the defaults, so a field that a
    // transfer skips cannot pass by keeping its initial value.
    RoundTripThroughEveryTransferFunction(*box, [&](BoxCollider2D& read, const std::string& what)
    {
        EXPECT_TRUE(read.GetIsTrigger()) << what;
        EXPECT_EQ(read.GetSize(), box->GetSize()) << what;
        EXPECT_EQ(read.GetCenter(), box->GetCenter()) << what;
        EXPECT_TRUE(read.GetFixtures().empty()) << what << ": no game object, no fixtures";
    });
    RoundTripThroughEveryTransferFunction(*circle, [&](CircleCollider2D& read, const std::string& what)
    {
        EXPECT_EQ(read.GetRadius(), 1.25f) << what;
        EXPECT_EQ(read.GetCenter(), circle->GetCenter()) << what;
    });
}

// Stored form of the math value types through the streamed writer and reader (hand-built bytes,
// both byte orders) and the type trees the generator makes of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

using namespace SerializeTest;

namespace
{
// The bytes of floats in stream order, little-endian or big-endian.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values, bool bigEndian)
{
    std::vector<uint8_t> bytes;
    for (float value : values)
    {
        // Shifting the bit pattern makes the bytes independent of the host's order: 1.0f is
        // 0x3F800000, giving 3F 80 00 00 big-endian and 00 00 80 3F little-endian.
        uint32_t bits;
        memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)(bits >> (bigEndian ? 24 - 8 * i : 8 * i)));
    }
    return bytes;
}

template<class T>
TypeTree GenerateTree(T& value)
{
    TypeTree tree;
    // The proxy gets the tree to fill, the object's address and its size. Running the type's
    // ordinary transfer through it yields the tree, so the tree follows the same field order as
    // the stored form.
    ProxyTransfer proxy(tree, 0, &value, (int)sizeof(T));
    proxy.Transfer(value, "value");
    return tree;
}

// Names and types of the children of a node, in order, as "name:type".
std::vector<std::string> ChildSignature(const TypeTree& node)
{
    std::vector<std::string> signature;
    for (TypeTree::const_iterator child = node.m_Children.begin(); child != node.m_Children.end(); ++child)
        signature.push_back(std::string(child->m_Name.c_str()) + ":" + child->m_Type.c_str());
    return signature;
}

// Writer and reader are both held against hand-built bytes, not against each other, so a mistake
// that the two share cannot cancel out. T is deduced without const, which lets the same type serve
// as the read target.
template<class T, class Equal>
void ExpectStoredForm(T value, std::initializer_list<float> streamOrder, Equal equal)
{
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // The byte order is a template argument and must be a compile-time constant, so the loop's
        // flag chooses between two instantiations.
        const dynamic_array<uint8_t> written = bigEndian ? WriteToBytes<true>(value) : WriteToBytes<false>(value);
        EXPECT_EQ(ToVector(written), FloatBytes(streamOrder, bigEndian));

        dynamic_array<uint8_t> stored(kMemTempAlloc);
        // Reading starts from the fixture, not from the written bytes, so it is tested even where
        // writing went wrong.
        const std::vector<uint8_t> fixture = FloatBytes(streamOrder, bigEndian);
        stored.assign(fixture.begin(), fixture.end());
        T read {};
        EXPECT_TRUE(bigEndian ? ReadFromBytes<true>(read, stored) : ReadFromBytes<false>(read, stored));
        EXPECT_TRUE(equal(read, value));
    }
}
}

TEST(MathTransfer, VectorsAndQuaternionsAreTheirComponentsInOrder)
{
    ExpectStoredForm(Vector3f(1.0f, 2.0f, -0.5f), { 1.0f, 2.0f, -0.5f }, [](const Vector3f& a, const Vector3f& b) { return a == b; });
    ExpectStoredForm(Vector4f(1.0f, -2.0f, 3.5f, 4.0f), { 1.0f, -2.0f, 3.5f, 4.0f }, [](const Vector4f& a, const Vector4f& b) { return a == b; });
    // This quaternion is not of unit length, so normalising it on the way in or out would fail the
    // test. The values are exact in binary, which allows comparison with ==.
    ExpectStoredForm(Quaternionf(0.25f, -0.5f, 0.75f, 1.0f), { 0.25f, -0.5f, 0.75f, 1.0f },
        [](const Quaternionf& a, const Quaternionf& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; });
}

TEST(MathTransfer, BoundingBoxIsCentreThenExtent)
{
    ExpectStoredForm(AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.5f, 0.25f, 4.0f)), { 1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 4.0f },
        [](const AABB& a, const AABB& b) { return a.m_Center == b.m_Center && a.m_Extent == b.m_Extent; });
}

TEST(MathTransfer, MatrixIsStoredRowByRow)
{
    float elements[16];
    // Each element's value is its index in memory. The expected stream 0, 4, 8, 12 thus shows that
    // a row is gathered with steps of four: row r, column c lies at r + 4 · c.
    for (int i = 0; i < 16; ++i)
        elements[i] = (float)i;
    const Matrix4x4f matrix(elements);
    ExpectStoredForm(matrix, { 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15 },
        [](const Matrix4x4f& a, const Matrix4x4f& b) { return memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0; });

    // A translation lands in e03, e13 and e23: stream positions 3, 7 and 11.
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    const dynamic_array<uint8_t> bytes = WriteToBytes<false>(translation);
    // The size is asserted first because the copy below reads 64 bytes. Little-endian output is
    // copied straight into floats, which relies on a little-endian host.
    ASSERT_EQ(bytes.size(), 64u);
    float stream[16];
    memcpy(stream, bytes.data(), 64);
    EXPECT_EQ(stream[3], 1.0f);
    EXPECT_EQ(stream[7], 2.0f);
    EXPECT_EQ(stream[11], 3.0f);
}

TEST(MathTransfer, ArraysOfVectorsRoundTripInBothByteOrders)
{
    std::vector<Vector3f> points = { Vector3f(1, 2, 3), Vector3f(-4, 5.5f, 0), Vector3f(7, 8, 9) };
    dynamic_array<uint8_t> little = WriteToBytes<false>(points);
    dynamic_array<uint8_t> big = WriteToBytes<true>(points);
    // A 4-byte count comes before three vectors of 12 bytes, 40 bytes in total.
    ASSERT_EQ(little.size(), 4u + 3 * 12);
    // The count is swapped like every value.
    EXPECT_EQ(big[3], 3);
    EXPECT_EQ(little[0], 3);
    std::vector<Vector3f> fromLittle, fromBig;
    EXPECT_TRUE(ReadFromBytes<false>(fromLittle, little));
    EXPECT_TRUE(ReadFromBytes<true>(fromBig, big));
    EXPECT_EQ(fromLittle, points);
    EXPECT_EQ(fromBig, points);
}

TEST(MathTransfer, TypeTreesNameEveryComponent)
{
    // One expected tree per type: the children are compared by name and type in order, and
    // byteSize and metaFlags belong to the root node.
    struct Case
    {
        const char* type;
        std::vector<std::string> children;
        int byteSize;
        int metaFlags;
        TypeTree tree;
    };
    Vector3f vector {};
    Vector4f vector4 {};
    Quaternionf rotation {};
    Matrix4x4f matrix {};
    AABB box {};
    std::vector<std::string> matrixChildren;
    // The names run row by row, e00, e01 and so on to e33, in the order in which the matrix is
    // stored.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrixChildren.push_back("e" + std::to_string(row) + std::to_string(column) + ":float");

    Case cases[] = {
        { "Vector3f", { "x:float", "y:float", "z:float" }, 12, kMetaCompactValue, GenerateTree(vector) },
        { "Vector4f", { "x:float", "y:float", "z:float", "w:float" }, 16, kMetaCompactValue, GenerateTree(vector4) },
        { "Quaternionf", { "x:float", "y:float", "z:float", "w:float" }, 16, kMetaCompactValue, GenerateTree(rotation) },
        { "Matrix4x4f", matrixChildren, 64, 0, GenerateTree(matrix) },
        { "AABB", { "m_Center:Vector3f", "m_Extent:Vector3f" }, 24, 0, GenerateTree(box) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(std::string(c.tree.m_Type.c_str()), c.type);
        EXPECT_EQ(c.tree.m_ByteSize, c.byteSize);
        EXPECT_EQ(c.tree.m_MetaFlag, c.metaFlags);
        EXPECT_EQ(ChildSignature(c.tree), c.children);
        // Every leaf is a 4-byte float numbered in visiting order after its parents.
        int expectedIndex = 1;
        // Indices count depth first, so a child is followed by its own children before its
        // sibling. In the box m_Center is 1, its x, y, z are 2 to 4, and m_Extent is 5: the step
        // is 1 + 3. For the flat types the step is 1.
        for (TypeTree::const_iterator child = c.tree.m_Children.begin(); child != c.tree.m_Children.end(); ++child)
        {
            EXPECT_EQ(child->m_Index, expectedIndex);
            expectedIndex += 1 + (int)child->m_Children.size();
        }
    }

    // The box's vectors carry the compact mark; the box itself does not, and its fields lie at
    // their offsets in the object.
    const TypeTree& boxTree = cases[4].tree;
    // This depends on the box being the fifth row of the table and on the extent being its last
    // field.
    const TypeTree& extent = boxTree.m_Children.back();
    EXPECT_EQ(extent.m_MetaFlag, kMetaCompactValue);
    // The centre's three floats take the first 12 bytes of the object.
    EXPECT_EQ(extent.m_ByteOffset, 12);
    // The compact mark is expected on the component floats as well as on the vector that holds
    // them.
    EXPECT_EQ(extent.m_Children.front().m_MetaFlag, kMetaCompactValue);
    EXPECT_EQ(ChildSignature(extent), (std::vector<std::string> { "x:float", "y:float", "z:float" }));
}

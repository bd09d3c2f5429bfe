// The text mesh: its settings, rebuilding its private mesh from the text layout on change and
// on wake-up, and handing the mesh to the MeshRenderer beside it.
#include "Runtime/Filters/Misc/TextMesh.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"
#include "Runtime/IMGUI/UTF16String.h"
#include "Runtime/Math/Rect.h"

namespace
{
// Hidden and not saved: the mesh belongs to the component alone.
const int kTextMeshHideFlags = 13;
const int kTextMeshAwakeMode = 4;

void TextMeshDidAddComponent(void* receiver, int, MessageData&)
{
    Korva::MessageReceiver<TextMesh>(receiver).DidAddComponent();
}

// Both arguments share one template type, so a caller must first bring the new value to the type
// of the field.
template<class T>
bool Differs(const T& stored, const T& value)
{
    return stored != value;
}

// The text meshes' glyphs went with the old device's atlases: waking them lays their text out
// again into the atlases started anew.
void AwakeAllTextMeshesOnNewDevice()
{
    dynamic_array<Object*, alignof(Object*)> textMeshes(kMemTempAlloc);
    Object::FindObjectsOfType(kTextMeshClassID, &textMeshes, false);
    for (Object* textMesh : textMeshes)
        static_cast<TextMesh*>(textMesh)->AwakeFromLoad(kAwakeDefault);
}

// A file-scope object: its construction during static initialisation registers the callback, with
// no call from the class set-up.
RegisterGfxDeviceResetCallback s_TextMeshDeviceReset(kGfxResetAwakeTextMeshes, &AwakeAllTextMeshesOnNewDevice);
}

// Goes straight to ApplyToMesh, which does not ask whether the game object is active, so inactive
// text meshes are rebuilt too. The device-reset path goes through AwakeFromLoad and stops at
// inactive ones.
void ApplyToAllTextMeshes()
{
    dynamic_array<Object*, alignof(Object*)> textMeshes(kMemTempAlloc);
    Object::FindObjectsOfType(kTextMeshClassID, &textMeshes, false);
    for (Object* object : textMeshes)
        static_cast<TextMesh*>(object)->ApplyToMesh();
}

Matrix4x4f CalculateTextMeshMatrix(float offsetX, float offsetY, float blockWidth, int alignment, float characterSize, float pixelScale, float offsetZ)
{
    if (alignment == 1)
        offsetX += blockWidth * 0.5f;
    else if (alignment == 2)
        offsetX += blockWidth;
    // One scale serves all axes and the offset too. With scale 2 and offset (1, 5), the vertex (3,
    // 4, 0) lands at (2 + 6, 10 - 8) = (8, 2). offsetZ is not scaled, so the depth stays put when
    // the character size changes.
    const float scale = characterSize * pixelScale;
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(scale * offsetX, scale * offsetY, offsetZ));
    Matrix4x4f scaling;
    scaling.SetScale(Vector3f(scale, -scale, scale));
    // The product applies the scaling to a vertex first and the translation second. In the other
    // order the offset would be scaled twice and flipped in y.
    translation *= scaling;
    return translation;
}

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_OffsetZ(0.0f)
    , m_Alignment(0)
    , m_Anchor(0)
    , m_CharacterSize(1.0f)
    , m_LineSpacing(1.0f)
    , m_TabSize(4.0f)
    , m_FontSize(0)
    , m_FontStyle(0)
    , m_Color(255, 255, 255, 255)
    , m_RichText(true)
    , m_Mesh(nullptr)
{
}

TextMesh::~TextMesh()
{
    // The component owns this mesh. Renderers are given only its instance ID, so destroying it
    // here is the single release.
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

void TextMesh::InitializeClass()
{
    Korva::GameObject::RegisterMessageHandler(kTextMeshClassID, kDidAddComponent, &TextMeshDidAddComponent, kComponentClassID);
}

void TextMesh::CleanupClass()
{
}

void TextMesh::Reset()
{
    Super::Reset();
    // Only the layout numbers return to their constructor values. Text, font, font size, style,
    // colour and the rich-text flag are kept, and nothing here lays the text out again.
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The layout's matrix and line advance would carry a NaN into every vertex of the mesh.
    if ((mode & kAwakeLoadedFromDisk) != 0)
    {
        // The last argument of each check equals the constructor's value for that field. The
        // checks stand before ApplyToMesh, which reads all four fields.
        CheckStoredFinite(*this, "m_OffsetZ", m_OffsetZ, 0.0f);
        CheckStoredFinite(*this, "m_CharacterSize", m_CharacterSize, 1.0f);
        CheckStoredFinite(*this, "m_LineSpacing", m_LineSpacing, 1.0f);
        CheckStoredFinite(*this, "m_TabSize", m_TabSize, 4.0f);
    }
    Super::AwakeFromLoad(mode);
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    SetupMeshRenderer();
    ApplyToMesh();
}

Font* TextMesh::GetFont() const
{
    // The reference is resolved on each call. The fallback can be null as well, when the built-in
    // font is not found, and ApplyToMesh allows for that.
    if (Font* font = m_Font)
        return font;
    return GetDefaultFont();
}

Mesh* TextMesh::GetMesh()
{
    // A failed creation leaves the pointer null, so the next call tries again. Callers therefore
    // test the result.
    if (m_Mesh == nullptr)
    {
        m_Mesh = CreateObjectFromCode<Mesh>((AwakeFromLoadMode)kTextMeshAwakeMode, MemLabelId(kMemBaseObjectId));
        if (m_Mesh != nullptr)
            m_Mesh->SetHideFlags(kTextMeshHideFlags);
    }
    return m_Mesh;
}

void TextMesh::SetupMeshRenderer()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (MeshRenderer* renderer = gameObject->GetComponentT<MeshRenderer>())
        renderer->SetSharedMesh(PPtr<Mesh>(GetMesh() != nullptr ? GetMesh()->GetInstanceID() : 0));
}

void TextMesh::DidAddComponent()
{
    SetupMeshRenderer();
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    Font* font = GetFont();
    const UTF16String text(m_Text.c_str());
    // The layout belongs to the shared cache, so the reference is used within this call and not
    // stored. Wrap width 0 turns word wrapping off, and pixel snapping is off because the result
    // is scaled into the scene.
    const TextMeshGenerator2& layout = TextMeshGenerator2::Get(text, font, (TextAnchor)m_Anchor, (TextAlignment)m_Alignment, 0.0f, m_TabSize, m_LineSpacing,
        m_RichText, false, m_Color, m_FontSize, m_FontStyle);

    // The lines carry their alignment from x = 0; the block is placed by the anchor in a rectangle
    // of its own size, mirrored in x, and shifted back for the alignment.
    const float width = layout.m_Size.x;
    const float height = layout.m_Size.y;
    // For a block 10 wide and 4 high, centred both ways, the rectangle is -10 by 8 and the offset
    // (-5, 2). Centre alignment adds 5 back, giving x = 0. The lines already span -5 to 5, and y
    // runs from 2 down to -2, so the block sits around the origin.
    const Vector2f offset = layout.GetTextOffset(Rectf(0.0f, 0.0f, -width, 2.0f * height));
    const float pixelScale = font != nullptr ? font->GetPixelScale() : 1.0f;
    const Matrix4x4f matrix = CalculateTextMeshMatrix(offset.x, offset.y, width, m_Alignment, m_CharacterSize, pixelScale, m_OffsetZ);
    // A layout made without a font has no mesh. The private mesh is then emptied, so that the
    // previous text does not stay on screen.
    if (Mesh* laidOut = layout.GetMesh())
    {
        // The laid-out mesh may serve other texts with the same settings, so it is copied through
        // the matrix and left unchanged.
        mesh->CopyTransformed(*laidOut, matrix);
        AABB bounds;
        TransformAABB(mesh->GetBounds(), matrix, bounds);
        mesh->SetBounds(bounds);
    }
    else
        mesh->Clear(false);

    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (MeshRenderer* renderer = gameObject->GetComponentT<MeshRenderer>())
        renderer->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
}

// ---- setters ----

void TextMesh::SetText(const KorvaStr& text)
{
    if (text.size() == m_Text.size() && text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFont(PPtr<Font> font)
{
    // Comparing instance IDs avoids resolving either font.
    if (font.GetInstanceID() == m_Font.GetInstanceID())
        return;
    m_Font = font;
    ApplyToMesh();
}

// The value is cast to the field's type before the comparison. Alignment and anchor are int16_t
// fields set from an int, and without the cast Differs could not deduce a single type for them.
#define KORVA_TEXT_MESH_SETTER(Name, Type, field) \
    void TextMesh::Name(Type value) \
    { \
        if (!Differs(field, (decltype(field))value)) \
            return; \
        field = (decltype(field))value; \
        ApplyToMesh(); \
    }

KORVA_TEXT_MESH_SETTER(SetFontSize, int, m_FontSize)
KORVA_TEXT_MESH_SETTER(SetFontStyle, int, m_FontStyle)
KORVA_TEXT_MESH_SETTER(SetOffsetZ, float, m_OffsetZ)
KORVA_TEXT_MESH_SETTER(SetAlignment, int, m_Alignment)
KORVA_TEXT_MESH_SETTER(SetAnchor, int, m_Anchor)
KORVA_TEXT_MESH_SETTER(SetCharacterSize, float, m_CharacterSize)
KORVA_TEXT_MESH_SETTER(SetLineSpacing, float, m_LineSpacing)
KORVA_TEXT_MESH_SETTER(SetTabSize, float, m_TabSize)
KORVA_TEXT_MESH_SETTER(SetRichText, bool, m_RichText)
#undef KORVA_TEXT_MESH_SETTER

void TextMesh::SetColor(const ColorRGBA32& color)
{
    if (color == m_Color)
        return;
    m_Color = color;
    ApplyToMesh();
}

IMPLEMENT_CLASS(TextMesh)
IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

IMPLEMENT_REGISTER_CLASS(TextMesh, &TextMesh::InitializeClass, nullptr, &TextMesh::CleanupClass)

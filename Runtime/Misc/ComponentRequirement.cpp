// The three rule tables, spread over derived classes when they are built.
#include "Runtime/Misc/ComponentRequirement.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>

namespace
{
// Component rules are kept by class ID and answered from sorted sets. Their containers are
// allocated by StaticInitialize, but the rules are filled in by InitComponentRequirements at the
// first query, since class names can be resolved only once the classes are registered. Rules given
// for a base class are stored under its derived classes as well, so a lookup needs no walk up the
// hierarchy. StaticDestroy drops everything, and the next query starts over.
typedef std::map<int, ComponentClassSet, std::less<int>, stl_allocator<std::pair<const int, ComponentClassSet>, kMemResourceId> > ClassRuleMap;

ClassRuleMap* gRequiredClasses = nullptr;
ClassRuleMap* gConflictingClasses = nullptr;
ComponentClassSet* gAllowsMultipleInclusion = nullptr;
ComponentClassSet* gDoesComponentAllowReplacement = nullptr;
// Tells whether the rules are filled in, which is separate from the containers being allocated:
// those can exist while still empty.
bool gIsInitialized = false;

RegisterRuntimeInitializeAndCleanup s_ComponentRequirementsCallbacks(&ComponentRequirements::StaticInitialize, &ComponentRequirements::StaticDestroy, 0);

MemLabelId ResourceLabel() { return MemLabelId(kMemResourceId); }

// Keeps the set sorted and free of duplicates, which Contains relies on. Adding 8 to 4, 20 finds
// the place of 20 and gives 4, 8, 20; adding 20 again changes nothing.
void InsertUnique(ComponentClassSet& classes, int classID)
{
    int* at = std::lower_bound(classes.begin(), classes.end(), classID);
    if (at == classes.end() || *at != classID)
        classes.insert(at, classID);
}

bool Contains(const ComponentClassSet& classes, int classID)
{
    return std::binary_search(classes.begin(), classes.end(), classID);
}

// Adds an empty set for a class that has none, so the result can be used without a test, and even
// a query may grow the map. References to other entries stay valid, as a std::map does not move
// its elements.
ComponentClassSet& RuleEntry(ClassRuleMap& rules, int classID)
{
    ClassRuleMap::iterator found = rules.find(classID);
    if (found == rules.end())
        found = rules.insert(std::make_pair(classID, ComponentClassSet(ResourceLabel()))).first;
    return found->second;
}

// Inserts the second class into the rule set of the first class and of every class derived from
// it; a name that is not a registered class skips the rule.
void AddRuleIMPL(ClassRuleMap& rules, const char* className, const char* otherName)
{
    const int classID = Object::StringToClassID(className);
    const int otherID = Object::StringToClassID(otherName);
    if (classID == -1 || otherID == -1)
        return;
    // The derived classes are listed once, while the rules are built. A class registered later is
    // not covered until the rules are dropped and built again.
    dynamic_array<int> derived { MemLabelId(kMemTempAllocId) };
    Object::FindAllDerivedClasses(classID, derived, false);
    for (size_t i = 0; i < derived.size(); ++i)
        InsertUnique(RuleEntry(rules, derived[i]), otherID);
}

void AddRequiredClassIMPL(const char* className, const char* requiredName) { AddRuleIMPL(*gRequiredClasses, className, requiredName); }
void AddConflictingClassIMPL(const char* className, const char* otherName) { AddRuleIMPL(*gConflictingClasses, className, otherName); }

const char* const kRequiresTransform[] = {
    "Renderer", "MeshFilter", "ParticleAnimator", "EllipsoidParticleEmitter", "WorldParticleCollider", "ParticleSystem",
    "ParticleSystemRenderer", "Camera", "Light", "SpriteRenderer", "Rigidbody", "Rigidbody2D", "Collider2D", "Joint2D",
    "GUIElement", "AudioSource", "AudioListener", "AudioReverbZone", "TextMesh", "Collider", "Halo", "Cloth"
};
const char* const kAudioFilters[] = {
    "AudioLowPassFilter", "AudioEchoFilter", "AudioDistortionFilter", "AudioReverbFilter", "AudioHighPassFilter", "AudioChorusFilter"
};
const char* const kPhysics3D[] = { "Rigidbody", "Collider", "Joint", "ConstantForce" };
const char* const kPhysics2D[] = { "Rigidbody2D", "Collider2D", "Joint2D" };
const char* const kAllowsMultipleInclusion[] = {
    "SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint",
    "SpringJoint", "AudioSource", "OffMeshLink", "Skybox", "MonoBehaviour", "NetworkView", "BoxCollider", "SphereCollider",
    "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D"
};

void BuildRules()
{
    for (const char* name : kRequiresTransform)
        AddRequiredClassIMPL(name, "Transform");
    // Adds to the Transform rule from the list above: the sets collect requirements, they do not
    // replace one another.
    AddRequiredClassIMPL("Joint2D", "Rigidbody2D");
    for (const char* name : kAudioFilters)
        AddRequiredClassIMPL(name, "AudioBehaviour");
    AddRequiredClassIMPL("TextMesh", "MeshRenderer");
    AddRequiredClassIMPL("Joint", "Rigidbody");
    AddRequiredClassIMPL("ConstantForce", "Rigidbody");
    AddRequiredClassIMPL("FlareLayer", "Camera");
    AddRequiredClassIMPL("GUILayer", "Camera");
    AddRequiredClassIMPL("ClothRenderer", "InteractiveCloth");
    AddRequiredClassIMPL("SkinnedCloth", "SkinnedMeshRenderer");

    // A rule works in one direction, so both directions are entered; a query from either class
    // then finds the conflict.
    AddConflictingClassIMPL("MeshFilter", "SpriteRenderer");
    AddConflictingClassIMPL("MeshRenderer", "SpriteRenderer");
    AddConflictingClassIMPL("SpriteRenderer", "MeshFilter");
    AddConflictingClassIMPL("SpriteRenderer", "MeshRenderer");
    // Four 3D classes against three 2D classes make 12 pairs, entered both ways as 24 rules.
    for (const char* physics3D : kPhysics3D)
        for (const char* physics2D : kPhysics2D)
        {
            AddConflictingClassIMPL(physics3D, physics2D);
            AddConflictingClassIMPL(physics2D, physics3D);
        }

    // Unlike the other rules, this one is not spread over derived classes. A class counts only if
    // it is listed itself, which is why the joints and colliders are named one by one.
    for (const char* name : kAllowsMultipleInclusion)
    {
        const int classID = Object::StringToClassID(name);
        if (classID != -1)
            InsertUnique(*gAllowsMultipleInclusion, classID);
    }
}
}

void ComponentRequirements::StaticInitialize()
{
    // One pointer stands for the four containers, which are created and destroyed together. This
    // makes repeated calls harmless.
    if (gRequiredClasses != nullptr)
        return;
    gRequiredClasses = KORVA_NEW(ClassRuleMap, ResourceLabel())();
    gConflictingClasses = KORVA_NEW(ClassRuleMap, ResourceLabel())();
    gAllowsMultipleInclusion = KORVA_NEW(ComponentClassSet, ResourceLabel())(ResourceLabel());
    gDoesComponentAllowReplacement = KORVA_NEW(ComponentClassSet, ResourceLabel())(ResourceLabel());
}

void ComponentRequirements::StaticDestroy()
{
    KORVA_DELETE(gRequiredClasses, ResourceLabel());
    KORVA_DELETE(gConflictingClasses, ResourceLabel());
    KORVA_DELETE(gAllowsMultipleInclusion, ResourceLabel());
    KORVA_DELETE(gDoesComponentAllowReplacement, ResourceLabel());
    // Without this the next query would skip building and find empty tables.
    gIsInitialized = false;
}

void InitComponentRequirements()
{
    if (gIsInitialized)
        return;
    // Queries may come before the ordered initialisers have run (tools, tests).
    ComponentRequirements::StaticInitialize();
    gIsInitialized = true;
    // Building only ever adds, so old entries are cleared first.
    gRequiredClasses->clear();
    gConflictingClasses->clear();
    gAllowsMultipleInclusion->clear();
    BuildRules();
}

// The reference points into the table and holds until StaticDestroy. A class without rules gives
// an empty set, not an error.
const ComponentClassSet& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    return RuleEntry(*gRequiredClasses, classID);
}

const ComponentClassSet& FindConflictingComponents(int classID)
{
    InitComponentRequirements();
    return RuleEntry(*gConflictingClasses, classID);
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    return Contains(*gAllowsMultipleInclusion, classID);
}

// Collects the class itself and whatever it needs, directly or through other requirements. The set
// passed in must be sorted; classes already in it count as handled, and their requirements are not
// followed.
void FindAllRequiredComponentsRecursive(int classID, ComponentClassSet& classes)
{
    InitComponentRequirements();
    if (Contains(classes, classID))
        return;
    // Inserted before the recursion, so classes that require each other cannot loop. With the
    // Joint2D rules, Transform is reached directly and again through Rigidbody2D, and the second
    // arrival returns at the check above.
    InsertUnique(classes, classID);
    // A copy: the recursion may add entries to the map.
    const ComponentClassSet required(FindRequiredComponentsForComponent(classID));
    for (size_t i = 0; i < required.size(); ++i)
        FindAllRequiredComponentsRecursive(required[i], classes);
}

// Climbs from the class towards its bases and returns the nearest one in the set, which may be the
// class itself. A super class ID of 0 ends the climb, and -1 means none was found.
int GetAllowComponentReplacementClass(int classID)
{
    InitComponentRequirements();
    for (int walk = classID; walk != 0; walk = Object::GetSuperClassID(walk))
        if (Contains(*gDoesComponentAllowReplacement, walk))
            return walk;
    return -1;
}

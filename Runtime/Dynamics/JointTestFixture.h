// Test support for the joints: bodies of a small sphere collider each (so that their inertia is
// the sphere's), joints added to them as a game adds components, the live kit joint's descriptor,
// and "OnJointBreak" as probe components hear it.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "External/PhysicsKit/NxJoint.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/SphereCollider.h"

class JointFixture : public PhysicsFixture
{
protected:
    static constexpr float kKitPi = 3.1415927f;
    static constexpr float kLargestFloat = 3.40282347e+38f;

    struct Break
    {
        std::string receiver;
        float force;
    };

    void SetUp() override
    {
        s_Breaks.clear();
        s_OnBreak = nullptr;
        PhysicsFixture::SetUp();
    }

    void TearDown() override
    {
        s_OnBreak = nullptr;
        PhysicsFixture::TearDown();
    }

    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kJointBreak, &HearBreak, kMessageParamFloat);
    }

    static void HearBreak(void* receiver, int, MessageData& data)
    {
        ProbeComponent& probe = Korva::MessageReceiver<ProbeComponent>(receiver);
        s_Breaks.push_back(Break { probe.GetGameObjectPtr()->GetName(), data.GetFloat() });
        if (s_OnBreak)
            s_OnBreak(s_Breaks.back());
    }

    // A body with a sphere collider of the radius at the position (mass 1, no drag unless set).
    Rigidbody* MakeBall(const char* name, const Vector3f& position, float radius = 0.05f)
    {
        Rigidbody* body = MakeBody(name, position);
        body->SetAngularDrag(0.0f);
        SphereCollider* sphere = AddCollider<SphereCollider>(TransformOf(*body), kSphereColliderClassID);
        sphere->SetRadius(radius);
        return body;
    }

    // Added to the body's game object, as a game adds it: reset there, then woken.
    template<class T>
    T* AddJoint(Rigidbody& body, int classID, std::function<void(T&)> configure = nullptr)
    {
        T* joint = Make<T>(classID);
        Korva::GameObject::AddComponentInternal(*body.GetGameObjectPtr(), *joint);
        joint->Reset();
        if (configure)
            configure(*joint);
        joint->AwakeFromLoad(kAwakeDefault);
        return joint;
    }

    // The live kit joint's descriptor of its kind.
    template<class KindJoint, class Desc>
    static Desc KitDesc(const Joint& joint)
    {
        Desc desc;
        if (joint.GetJoint() != nullptr)
            static_cast<KindJoint*>(joint.GetJoint())->saveToDesc(desc);
        return desc;
    }

    static SoftJointLimit Limit(float limit, float bounciness = 0.0f, float spring = 0.0f, float damper = 0.0f)
    {
        SoftJointLimit soft;
        soft.limit = limit;
        soft.bounciness = bounciness;
        soft.spring = spring;
        soft.damper = damper;
        return soft;
    }

    void Listen(Korva::Component& component) { AddNew(*component.GetGameObjectPtr(), ProbeComponent::kTestClassID); }

    static bool Near(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f) { return Magnitude(a - b) <= tolerance; }

    static inline std::vector<Break> s_Breaks;
    static inline std::function<void(const Break&)> s_OnBreak;
};

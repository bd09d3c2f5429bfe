// Test support for the 2D joints: a body on a game object of its own with a joint added as a
// script adds it, the log's warnings with their context objects, and Box2D's view of the joint.
#pragma once

#include <string>
#include <vector>

#include <box2d/b2_joint.h>

#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Utilities/LogAssert.h"

class Joint2DFixture : public Physics2DFixture
{
protected:
    void SetUp() override
    {
        Physics2DFixture::SetUp();
        Logged().clear();
        RegisterLogPreprocessor(&Record);
    }

    void TearDown() override
    {
        RegisterLogPreprocessor(nullptr);
        Physics2DFixture::TearDown();
    }

    template<class T>
    T* AddJoint(Rigidbody2D& body, int classID)
    {
        return AddAsScript<T>(TransformOf(body), classID);
    }

    struct LoggedMessage
    {
        std::string text;
        int mode;
        int instanceID;
    };
    static std::vector<LoggedMessage>& Logged()
    {
        static std::vector<LoggedMessage> logged;
        return logged;
    }
    int CountLogged(const std::string& text) const
    {
        int count = 0;
        for (const LoggedMessage& message : Logged())
            count += message.text == text ? 1 : 0;
        return count;
    }

    // World position of the joint's anchors on either body.
    static b2Vec2 AnchorA(const Joint2D& joint) { return joint.GetJoint()->GetAnchorA(); }
    static b2Vec2 AnchorB(const Joint2D& joint) { return joint.GetJoint()->GetAnchorB(); }

private:
    static void Record(const std::string& message, std::string&, std::string&, int, std::string&, int*, int mode, int instanceID)
    {
        Logged().push_back(LoggedMessage { message, mode, instanceID });
    }
};

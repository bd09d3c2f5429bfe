// Script code for the 2D joints' script API as games call it: joints added by the script, the
// connection, the anchors, the spring's, hinge's and slider's values through their records, a
// setter from another thread, and every member of a destroyed joint. Each case returns what it
// saw as "name=value" items.
using System;
using System.Collections.Generic;
using KorvaEngine;

namespace Physics2DBindingScripts
{
    public static class Joint2DCases
    {
        // A body as a game's script adds it.
        public static string AddBody(GameObject gameObject)
        {
            return gameObject.AddComponent<Rigidbody2D>() != null ? "body" : "null";
        }

        // A joint as a game's script adds it, with the anchors set after the add when asked: the
        // anchor at the body's centre and the connected anchor where the body is now.
        public static string AddedByScript(GameObject gameObject, string kind, bool anchors)
        {
            Vector2 here = new Vector2(gameObject.transform.position.x, gameObject.transform.position.y);
            Vector2 centre = new Vector2(0, 0);
            Joint2D joint = null;
            if (kind == "spring")
            {
                SpringJoint2D spring = gameObject.AddComponent<SpringJoint2D>();
                if (anchors) { spring.anchor = centre; spring.connectedAnchor = here; }
                joint = spring;
            }
            else if (kind == "distance")
            {
                DistanceJoint2D rope = gameObject.AddComponent<DistanceJoint2D>();
                if (anchors) { rope.anchor = centre; rope.connectedAnchor = here; }
                joint = rope;
            }
            else if (kind == "hinge")
            {
                HingeJoint2D hinge = gameObject.AddComponent<HingeJoint2D>();
                if (anchors) { hinge.anchor = centre; hinge.connectedAnchor = here; }
                joint = hinge;
            }
            else
            {
                SliderJoint2D slider = gameObject.AddComponent<SliderJoint2D>();
                if (anchors) { slider.anchor = centre; slider.connectedAnchor = here; }
                joint = slider;
            }
            return joint != null ? joint.GetType().Name : "null";
        }

        public static string Connection(HingeJoint2D hinge, Rigidbody2D other)
        {
            Seen s = new Seen();
            s.Add("none", hinge.connectedBody);
            hinge.connectedBody = other;
            s.Add("connected", hinge.connectedBody);
            hinge.collideConnected = true;
            s.Add("collide", hinge.collideConnected);
            hinge.anchor = new Vector2(1, 2);
            hinge.connectedAnchor = new Vector2(-3, 4);
            s.Add("anchor", hinge.anchor);
            s.Add("connectedAnchor", hinge.connectedAnchor);
            hinge.connectedBody = null;
            s.Add("cleared", hinge.connectedBody);
            return s.ToString();
        }

        public static string Values(SpringJoint2D spring, HingeJoint2D hinge, SliderJoint2D slider)
        {
            Seen s = new Seen();
            spring.distance = 0;
            spring.dampingRatio = 1.5f;
            spring.frequency = -1;
            s.Add("spring", spring.distance + " " + spring.dampingRatio + " " + spring.frequency);
            JointMotor2D motor = new JointMotor2D();
            motor.motorSpeed = 90;
            motor.maxMotorTorque = -5;
            hinge.useMotor = false;
            hinge.motor = motor;
            s.Add("hingeMotor", hinge.motor.motorSpeed + " " + hinge.motor.maxMotorTorque);
            s.Add("useMotor", hinge.useMotor);
            JointAngleLimits2D angles = new JointAngleLimits2D();
            angles.min = 90;
            angles.max = -400;
            hinge.limits = angles;
            s.Add("hingeLimits", hinge.limits.min + " " + hinge.limits.max);
            s.Add("useLimits", hinge.useLimits);
            slider.angle = 400;
            s.Add("angle", slider.angle);
            motor.motorSpeed = 100;
            motor.maxMotorTorque = 20;
            slider.motor = motor;
            s.Add("sliderMotor", slider.motor.motorSpeed + " " + slider.motor.maxMotorTorque);
            JointTranslationLimits2D translations = new JointTranslationLimits2D();
            translations.min = 5;
            translations.max = -5;
            slider.limits = translations;
            s.Add("sliderLimits", slider.limits.min + " " + slider.limits.max);
            slider.useLimits = false;
            s.Add("sliderUseLimits", slider.useLimits);
            return s.ToString();
        }

        public static string DistanceFromOtherThread(DistanceJoint2D rope)
        {
            Seen s = new Seen();
            rope.distance = 3;
            s.Add("set", Seen.RaisedOnOtherThread(() => rope.distance = 7));
            s.Add("after", rope.distance);
            return s.ToString();
        }

        public static string OnDestroyedJoints(SpringJoint2D spring, DistanceJoint2D rope, HingeJoint2D hinge, SliderJoint2D slider)
        {
            Vector2 v;
            List<Action> members = new List<Action>();
            foreach (Joint2D joint in new Joint2D[] { spring, rope, hinge, slider })
            {
                Joint2D j = joint;
                members.Add(() => { Rigidbody2D b = j.connectedBody; });
                members.Add(() => j.connectedBody = null);
                members.Add(() => { bool b = j.collideConnected; });
                members.Add(() => j.collideConnected = true);
            }
            members.AddRange(new Action[] {
                () => v = spring.anchor, () => spring.anchor = Vector2.one, () => v = spring.connectedAnchor, () => spring.connectedAnchor = Vector2.one,
                () => { float f = spring.distance; }, () => spring.distance = 1, () => { float f = spring.dampingRatio; }, () => spring.dampingRatio = 1,
                () => { float f = spring.frequency; }, () => spring.frequency = 1,
                () => v = rope.anchor, () => rope.anchor = Vector2.one, () => v = rope.connectedAnchor, () => rope.connectedAnchor = Vector2.one,
                () => { float f = rope.distance; }, () => rope.distance = 1,
                () => v = hinge.anchor, () => hinge.anchor = Vector2.one, () => v = hinge.connectedAnchor, () => hinge.connectedAnchor = Vector2.one,
                () => { bool b = hinge.useMotor; }, () => hinge.useMotor = true, () => { bool b = hinge.useLimits; }, () => hinge.useLimits = true,
                () => { JointMotor2D m = hinge.motor; }, () => hinge.motor = new JointMotor2D(),
                () => { JointAngleLimits2D l = hinge.limits; }, () => hinge.limits = new JointAngleLimits2D(),
                () => v = slider.anchor, () => slider.anchor = Vector2.one, () => v = slider.connectedAnchor, () => slider.connectedAnchor = Vector2.one,
                () => { float f = slider.angle; }, () => slider.angle = 1,
                () => { bool b = slider.useMotor; }, () => slider.useMotor = true, () => { bool b = slider.useLimits; }, () => slider.useLimits = true,
                () => { JointMotor2D m = slider.motor; }, () => slider.motor = new JointMotor2D(),
                () => { JointTranslationLimits2D l = slider.limits; }, () => slider.limits = new JointTranslationLimits2D(),
            });
            int raised = 0;
            List<string> others = new List<string>();
            for (int i = 0; i < members.Count; ++i)
            {
                string outcome = Seen.Raised(members[i]);
                if (outcome.StartsWith("System.NullReferenceException", StringComparison.Ordinal))
                    ++raised;
                else
                    others.Add(i + ": " + outcome);
            }
            return raised + " of " + members.Count + (others.Count == 0 ? "" : " " + string.Join(" ", others.ToArray()));
        }
    }
}

// Script code for CharacterController: a move of nothing, the capsule's settings on live and
// inactive controllers.
using KorvaEngine;

namespace PhysicsBindingScripts
{
    public static class CharacterControllerCases
    {
        public static string MoveNowhere(CharacterController controller)
        {
            Results r = new Results();
            r.Add("groundedBefore", controller.isGrounded);
            r.Add("flags", (int)controller.Move(Vector3.zero));
            r.Add("grounded", controller.isGrounded);
            r.Add("collisionFlags", (int)controller.collisionFlags);
            return r.ToString();
        }

        public static string SetStepOffset(CharacterController controller, float offset)
        {
            controller.stepOffset = offset;
            return Results.Show(controller.stepOffset);
        }

        public static string SetCenter(CharacterController controller, Vector3 center)
        {
            controller.center = center;
            return Results.Show(controller.center);
        }

        public static string SetRadius(CharacterController controller, float radius)
        {
            controller.radius = radius;
            return Results.Show(controller.radius);
        }
    }
}

// The cylinder an agent or obstacle takes from its game object's bounds when it is first added:
// wide enough for the bounds' reach along x and z, as tall as twice their top, standing on the
// ground at the bounds' top below the origin.
#pragma once

namespace Korva { class GameObject; }

struct NavigationCylinder
{
    float radius;
    float height;
    // The bounds' top above the origin; 0 without bounds.
    float top;
};

// Radius and height of at least 1e-5; radius 0.5 and height 2 for a game object without bounds.
NavigationCylinder FitNavigationCylinder(Korva::GameObject* gameObject);

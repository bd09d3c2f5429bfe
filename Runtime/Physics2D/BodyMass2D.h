// Weighing 2D bodies without Box2D's own mass reset. Box2D weighs a dynamic body again whenever a
// fixture comes or goes and whenever its type or rotation lock changes, and its checks abort the
// process on shapes it cannot weigh in floats: a polygon of almost no area (a box under a scale
// of 0), or a shape that is small beside its distance from the body's origin (its inertia about
// the centre vanishes in rounding). The engine weighs bodies itself, in double, and hides the
// densities from Box2D around the calls that would weigh.
#pragma once

#include <box2d/b2_math.h>

#include "Runtime/Containers/dynamic_array.h"

class b2Body;
class b2Fixture;

// What the fixtures weigh by their densities: the total mass, the centre of mass in the body's
// frame and the inertia about that centre. A mass of 0 when nothing weighs.
struct FixtureWeight2D
{
    double mass = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    double inertiaAboutCentre = 0.0;
};

FixtureWeight2D WeighFixtures2D(const b2Body& body);

// b2Body::SetMassData with the inertia given about the centre, raised by the few rounding steps
// it may need so that Box2D's own subtraction of mass × |centre|² stays positive.
void SetBodyMassData2D(b2Body& body, float mass, const b2Vec2& centre, double inertiaAboutCentre);

// While it lives, every fixture of the body shows Box2D a density of 0, so that Box2D's own
// weighing finds nothing to weigh; the densities come back to the fixtures still on the body.
class HiddenFixtureDensities2D
{
public:
    HiddenFixtureDensities2D();
    explicit HiddenFixtureDensities2D(b2Body& body);
    ~HiddenFixtureDensities2D() { Restore(); }
    HiddenFixtureDensities2D(const HiddenFixtureDensities2D&) = delete;
    HiddenFixtureDensities2D& operator=(const HiddenFixtureDensities2D&) = delete;

    void Hide(b2Body& body);
    void Restore();
    b2Body* GetBody() const { return m_Body; }

private:
    b2Body* m_Body;
    dynamic_array<b2Fixture*> m_Fixtures;
    dynamic_array<float> m_Densities;
};

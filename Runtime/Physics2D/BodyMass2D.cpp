// The weight of a 2D body's fixtures in double (circles and polygons as Box2D weighs them, chains
// and edges weightless), mass data that passes Box2D's own checks, and the scope that hides a
// body's densities from Box2D's weighing.
#include "Runtime/Physics2D/BodyMass2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>

namespace
{
const double kPiForMass2D = 3.14159265358979323846;

// One fixture's weight: its mass, its centre and its inertia about that centre.
struct ShapeWeight2D
{
    double mass = 0.0;
    double centreX = 0.0;
    double centreY = 0.0;
    double inertia = 0.0;
};

ShapeWeight2D WeighCircle(const b2CircleShape& circle, double density)
{
    ShapeWeight2D weight;
    const double radius = circle.m_radius;
    weight.mass = density * kPiForMass2D * radius * radius;
    weight.centreX = circle.m_p.x;
    weight.centreY = circle.m_p.y;
    weight.inertia = weight.mass * 0.5 * radius * radius;
    return weight;
}

// Triangles fanned from the first vertex, as Box2D forms them to keep the round-off small.
ShapeWeight2D WeighPolygon(const b2PolygonShape& polygon, double density)
{
    ShapeWeight2D weight;
    if (polygon.m_count < 3)
        return weight;
    const double originX = polygon.m_vertices[0].x;
    const double originY = polygon.m_vertices[0].y;
    double area = 0.0, centreX = 0.0, centreY = 0.0, inertia = 0.0;
    for (int32 i = 0; i < polygon.m_count; ++i)
    {
        const b2Vec2& next = polygon.m_vertices[i + 1 < polygon.m_count ? i + 1 : 0];
        const double x1 = polygon.m_vertices[i].x - originX, y1 = polygon.m_vertices[i].y - originY;
        const double x2 = next.x - originX, y2 = next.y - originY;
        const double cross = x1 * y2 - y1 * x2;
        const double triangleArea = 0.5 * cross;
        area += triangleArea;
        centreX += triangleArea * (x1 + x2) / 3.0;
        centreY += triangleArea * (y1 + y2) / 3.0;
        inertia += (0.25 / 3.0 * cross) * (x1 * x1 + x2 * x1 + x2 * x2 + y1 * y1 + y2 * y1 + y2 * y2);
    }
    if (!(area > 0.0))
        return weight;
    centreX /= area;
    centreY /= area;
    weight.mass = density * area;
    weight.centreX = centreX + originX;
    weight.centreY = centreY + originY;
    // The fan's inertia is about its first vertex.
    weight.inertia = density * inertia - weight.mass * (centreX * centreX + centreY * centreY);
    return weight;
}

// False for fixtures that weigh nothing: no density, or a chain or edge.
bool WeighFixture(const b2Fixture& fixture, ShapeWeight2D& weight)
{
    const double density = fixture.GetDensity();
    if (!(density > 0.0))
        return false;
    const b2Shape* shape = fixture.GetShape();
    if (shape->GetType() == b2Shape::e_circle)
        weight = WeighCircle(*static_cast<const b2CircleShape*>(shape), density);
    else if (shape->GetType() == b2Shape::e_polygon)
        weight = WeighPolygon(*static_cast<const b2PolygonShape*>(shape), density);
    else
        return false;
    return true;
}
}

FixtureWeight2D WeighFixtures2D(const b2Body& body)
{
    // Two passes: the centre of mass first, then every fixture's inertia carried to it.
    ShapeWeight2D weight;
    double mass = 0.0, momentX = 0.0, momentY = 0.0;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (!WeighFixture(*fixture, weight))
            continue;
        mass += weight.mass;
        momentX += weight.mass * weight.centreX;
        momentY += weight.mass * weight.centreY;
    }
    FixtureWeight2D total;
    if (!(mass > 0.0) || !std::isfinite(mass) || !std::isfinite(momentX) || !std::isfinite(momentY))
        return total;
    total.mass = mass;
    total.centreX = momentX / mass;
    total.centreY = momentY / mass;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (!WeighFixture(*fixture, weight))
            continue;
        const double dx = weight.centreX - total.centreX;
        const double dy = weight.centreY - total.centreY;
        total.inertiaAboutCentre += weight.inertia + weight.mass * (dx * dx + dy * dy);
    }
    if (!std::isfinite(total.inertiaAboutCentre) || total.inertiaAboutCentre < 0.0)
        total.inertiaAboutCentre = 0.0;
    return total;
}

void SetBodyMassData2D(b2Body& body, float mass, const b2Vec2& centre, double inertiaAboutCentre)
{
    b2MassData data;
    data.mass = mass;
    data.center = centre;
    data.I = 0.0f;
    if (inertiaAboutCentre > 0.0 && std::isfinite(inertiaAboutCentre))
    {
        // Box2D takes the inertia about the body origin and subtracts mass × |centre|² in floats;
        // two steps above that product keep the difference positive however it is rounded.
        const float shift = mass * (centre.x * centre.x + centre.y * centre.y);
        const float lowest = std::nextafter(std::nextafter(shift, INFINITY), INFINITY);
        const float inertia = (float)((double)shift + inertiaAboutCentre);
        data.I = inertia > lowest ? inertia : lowest;
    }
    body.SetMassData(&data);
}

HiddenFixtureDensities2D::HiddenFixtureDensities2D()
    : m_Body(nullptr)
    , m_Fixtures(kMemTempAlloc)
    , m_Densities(kMemTempAlloc)
{
}

HiddenFixtureDensities2D::HiddenFixtureDensities2D(b2Body& body)
    : HiddenFixtureDensities2D()
{
    Hide(body);
}

void HiddenFixtureDensities2D::Hide(b2Body& body)
{
    Restore();
    m_Body = &body;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0.0f)
            continue;
        m_Fixtures.push_back(fixture);
        m_Densities.push_back(fixture->GetDensity());
        fixture->SetDensity(0.0f);
    }
}

void HiddenFixtureDensities2D::Restore()
{
    if (m_Body == nullptr)
        return;
    // Fixtures destroyed meanwhile are no longer in the body's list.
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        for (size_t i = 0; i < m_Fixtures.size(); ++i)
            if (m_Fixtures[i] == fixture)
            {
                fixture->SetDensity(m_Densities[i]);
                break;
            }
    m_Fixtures.clear();
    m_Densities.clear();
    m_Body = nullptr;
}

// The list of a particle system's stored floats, walked over a loaded system and, when one of
// them is not finite, over a default system in step with it for the value that replaces it.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemStoredFloats.h"

#include <cmath>

#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// visit(field, float&, MinMaxCurve* the float scales or null), in one fixed order.
template<class Visit>
void VisitStoredFloats(const ParticleSystemStoredModules& m, Visit&& visit)
{
    // The const on m does not reach the modules: its members refer to them, so a visitor can write
    // through the references passed here. A curve's scalar is visited as the float, with the curve
    // itself alongside for its keys.
    const auto curve = [&](const char* field, MinMaxCurve& value) { visit(field, value.scalar, &value); };
    const auto plain = [&](const char* field, float& value) { visit(field, value, static_cast<MinMaxCurve*>(nullptr)); };
    // Fallbacks are matched to fields by position alone, so every walk must make the same visits
    // in the same order. A visit that depended on a module's settings would shift all later fields
    // onto the wrong defaults. A new field needs just one line here to be checked, reported and
    // replaced.
    plain("lengthInSec", m.readOnlyState.lengthInSec);
    plain("startDelay", m.readOnlyState.startDelay);
    plain("speed", m.readOnlyState.speed);
    curve("InitialModule.startLifetime", m.initial.startLifetime);
    curve("InitialModule.startSpeed", m.initial.startSpeed);
    curve("InitialModule.startSize", m.initial.startSize);
    curve("InitialModule.startRotation", m.initial.startRotation);
    plain("InitialModule.gravityModifier", m.initial.gravityModifier);
    plain("InitialModule.inheritVelocity", m.initial.inheritVelocity);
    plain("ShapeModule.radius", m.shape.radius);
    plain("ShapeModule.angle", m.shape.angle);
    plain("ShapeModule.length", m.shape.length);
    plain("ShapeModule.boxX", m.shape.boxX);
    plain("ShapeModule.boxY", m.shape.boxY);
    plain("ShapeModule.boxZ", m.shape.boxZ);
    curve("EmissionModule.rate", m.emission.emissionData.rate);
    // Each burst time is visited under its own name, so a report tells which of the four was
    // replaced.
    plain("EmissionModule.time0", m.emission.emissionData.time[0]);
    plain("EmissionModule.time1", m.emission.emissionData.time[1]);
    plain("EmissionModule.time2", m.emission.emissionData.time[2]);
    plain("EmissionModule.time3", m.emission.emissionData.time[3]);
    curve("SizeModule.curve", m.size.curve);
    curve("RotationModule.curve", m.rotation.curve);
    curve("UVModule.frameOverTime", m.uv.frameOverTime);
    plain("UVModule.cycles", m.uv.cycles);
    curve("VelocityModule.x", m.velocity.x);
    curve("VelocityModule.y", m.velocity.y);
    curve("VelocityModule.z", m.velocity.z);
    curve("ForceModule.x", m.force.x);
    curve("ForceModule.y", m.force.y);
    curve("ForceModule.z", m.force.z);
    plain("ExternalForcesModule.multiplier", m.externalForces.multiplier);
    curve("ClampVelocityModule.x", m.clampVelocity.x);
    curve("ClampVelocityModule.y", m.clampVelocity.y);
    curve("ClampVelocityModule.z", m.clampVelocity.z);
    curve("ClampVelocityModule.magnitude", m.clampVelocity.magnitude);
    plain("ClampVelocityModule.dampen", m.clampVelocity.dampen);
    curve("SizeBySpeedModule.curve", m.sizeBySpeed.curve);
    plain("SizeBySpeedModule.range.x", m.sizeBySpeed.range.x);
    plain("SizeBySpeedModule.range.y", m.sizeBySpeed.range.y);
    curve("RotationBySpeedModule.curve", m.rotationBySpeed.curve);
    plain("RotationBySpeedModule.range.x", m.rotationBySpeed.range.x);
    plain("RotationBySpeedModule.range.y", m.rotationBySpeed.range.y);
    plain("ColorBySpeedModule.range.x", m.colorBySpeed.range.x);
    plain("ColorBySpeedModule.range.y", m.colorBySpeed.range.y);
    plain("CollisionModule.dampen", m.collision.dampen);
    plain("CollisionModule.bounce", m.collision.bounce);
    plain("CollisionModule.energyLossOnCollision", m.collision.energyLossOnCollision);
    plain("CollisionModule.minKillSpeed", m.collision.minKillSpeed);
    plain("CollisionModule.particleRadius", m.collision.particleRadius);
    plain("CollisionModule.voxelSize", m.collision.voxelSize);
}
}

// Works in up to three walks: one that only looks, one that collects the defaults and one that
// replaces and reports. Records are appended to taken, which is not cleared first; when everything
// is finite, neither it nor the modules are changed.
void TakeNonFiniteStoredFloats(const ParticleSystemStoredModules& modules, dynamic_array<NonFiniteStoredFloat>& taken)
{
    // The key of the max or min curve the system evaluates that is not finite, or -1.
    const auto unusableKey = [](const MinMaxCurve& scaled, bool min) {
        // Outside the random states the min curve is passed over, so a bad key there is neither
        // reported nor replaced. The max curve is checked in every state.
        if (min && !IsRandomState(scaled.minMaxState))
            return -1;
        return (min ? scaled.minCurve : scaled.maxCurve).FindKeyThatIsNotFinite();
    };
    // Once this is true the remaining visits skip their checks, though the walk itself still runs
    // to the end.
    bool any = false;
    VisitStoredFloats(modules, [&](const char*, float& value, MinMaxCurve* scaled) {
        any = any || !std::isfinite(value) || (scaled != nullptr && (unusableKey(*scaled, false) >= 0 || unusableKey(*scaled, true) >= 0));
    });
    if (!any)
        return;
    // Only now, on the rare path, a default system to take the replacements from.
    ParticleSystemReadOnlyState readOnlyState;
    // These locals must live until the last walk is over, because fallbackCurves keeps pointers to
    // the curves inside them.
    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    UVModule uv;
    VelocityModule velocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    const ParticleSystemStoredModules defaults { readOnlyState, initial, shape, emission, size, rotation, uv, velocity, force, externalForces, clampVelocity,
        sizeBySpeed, rotationBySpeed, colorBySpeed, collision };
    // One entry per visit in both arrays, plain floats included: those store a null curve, which
    // keeps the two arrays the same length and lets one index serve both.
    dynamic_array<float> fallbacks(kMemTempAlloc);
    dynamic_array<const MinMaxCurve*> fallbackCurves(kMemTempAlloc);
    VisitStoredFloats(defaults, [&](const char*, float& value, MinMaxCurve* scaled) {
        fallbacks.push_back(value);
        fallbackCurves.push_back(scaled);
    });
    // Counts visits, not replacements: visit 0 is lengthInSec with fallback 5, visit 1 is
    // startDelay with 0, visit 2 is speed with 1.
    size_t index = 0;
    VisitStoredFloats(modules, [&](const char* field, float& value, MinMaxCurve* scaled) {
        const float fallback = fallbacks[index];
        const MinMaxCurve* fallbackCurve = fallbackCurves[index];
        // Advances before the early return for plain floats; otherwise the fields after one of
        // them would read the wrong fallback.
        ++index;
        // Kept in a variable because value is finite again by the time the choice of rebuild is
        // made below.
        const bool scalarTaken = !std::isfinite(value);
        if (scalarTaken)
        {
            // Recorded before the assignment, so that the report holds the value as it was loaded:
            // a NaN speed gives the field "speed", NaN and the fallback 1.
            taken.push_back({ field, value, fallback });
            value = fallback;
        }
        if (scaled == nullptr)
            return;
        // Tells the two rebuilds below apart, and outranks scalarTaken when both the scalar and a
        // curve were replaced. With neither set, the curve's built forms are left as they are.
        bool curveTaken = false;
        // Max comes first, then min, each judged separately, so one field can add up to three
        // records: its scalar, its maxCurve and its minCurve.
        for (const bool min : { false, true })
        {
            const int key = unusableKey(*scaled, min);
            if (key < 0)
                continue;
            // For a curve the two numbers are only placeholders; the curve's name and the key's
            // index say what was wrong. The whole curve is then replaced by the default one, not
            // just the key reported, so its finite keys go too.
            taken.push_back({ field, 0.0f, 0.0f, min ? "minCurve" : "maxCurve", key });
            (min ? scaled->minCurve : scaled->maxCurve) = min ? fallbackCurve->minCurve : fallbackCurve->maxCurve;
            // Set for either curve, so that a single rebuild after the loop covers both
            // replacements.
            curveTaken = true;
        }
        // A curve read as it was built its forms and found whether they fit; one taken whole is
        // built again the same way.
        if (curveTaken)
            scaled->BuildOptimizedCurves();
        else if (scalarTaken)
            scaled->RebuildOptimizedCurves();
    });
}

/*
 * Builds a fixed set of low-detail models in code, from turned profiles, extruded outlines, tubes
 * and ellipsoids. One builder function per model fills a list of parts, and a part is a name, a
 * mesh and a hex colour string, so pieces of the same colour are merged into one mesh even when
 * they are different things. The builders share small outline and path helpers but no state, so
 * they can run in any order, and CatalogueModels runs them all. Height is y with the floor at 0,
 * and the models that have a face turn it towards -z. Neighbouring pieces either repeat the same
 * border numbers or are sunk a little into one another, so a change to one piece usually needs a
 * matching change next to it.
 */
#include "tools/models/Catalogue.h"

#include <cmath>

#include "engine/render/MeshBuilder.h"
#include "tools/models/Shapes.h"

using namespace LevelShapes;
using Engine::MeshBuilder;

namespace {

// An arc of points about `centre` in the xy plane, from deg0 to deg1.
std::vector<Vector3> ArcPath(const Vector3& centre, float r, float deg0, float deg1, int steps) {
  // Both ends are included, so the result has steps + 1 points: the teacup handle, -75 to 85 in 20
  // steps, gives 21 points 8 degrees apart. Angles go from +x towards +y, which puts 270 at the
  // bottom. `steps` must be at least 1, since 0 would divide zero by zero and yield NaN.
  std::vector<Vector3> out;
  for (int i = 0; i <= steps; ++i) {
    float a = Radians(deg0 + (deg1 - deg0) * float(i) / float(steps));
    out.push_back(centre + Vector3(r * std::cos(a), r * std::sin(a), 0));
  }
  return out;
}

// A profile scaled about the axis and the floor.
std::vector<Vector2> Scaled(std::vector<Vector2> p, float s) {
  // The profile was taken by value, so the caller's list keeps its size. Radius and height are
  // both multiplied, which leaves points on the axis on the axis and points at y = 0 on the floor.
  for (auto& v : p) v *= s;
  return p;
}

// A leaf outline along +x from the origin: `length` long, `width` at its widest.
std::vector<Vector2> LeafOutline(float length, float width, int steps) {
  // The lower edge is walked out to the tip and the upper edge back, giving one closed loop of 2 *
  // steps points, 24 for the 12 steps that Leaf asks for. The factor 1 - 0.3t shrinks from 1 at
  // the stem to 0.7 at the tip, which moves the widest place to the stem side of the middle.
  std::vector<Vector2> out;
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / float(steps);
    out.push_back({length * t, -0.5f * width * std::sin(kPi * t) * (1.0f - 0.3f * t)});
  }
  // Runs from steps - 1 down to 1 because both tips are already in the list from the first loop,
  // where the sine is zero and the two edges meet. Including them again would put duplicate points
  // in the outline.
  for (int i = steps - 1; i > 0; --i) {
    float t = float(i) / float(steps);
    out.push_back({length * t, 0.5f * width * std::sin(kPi * t) * (1.0f - 0.3f * t)});
  }
  return out;
}

// The outline begins at the origin, so `at` is where the leaf joins its stem and `euler`, in
// degrees, swings it about that joint. The flat extrusion is only 0.04 thick; the roundness is
// added afterwards by Puffed.
std::shared_ptr<Mesh> Leaf(float length, float width, const Vector3& at, const Vector3& euler) {
  return Moved(Puffed(Extrude(LeafOutline(length, width, 12), 0.04f, 0, 0, false), 0.06f, 1), at, {1, 1, 1}, euler);
}

// The cup wall is cut at y = 0.4 and 0.5, and the three calls of `band` use those same heights on
// both sides of a cut. As the radius depends on height alone, the colours meet without a step.
CatalogueModel Teacup() {
  CatalogueModel m{"Teacup", {}};
  m.parts.push_back({"Saucer",
                     Lathe(Dense({{0.8f, 0}, {0.8f, 0.08f}, {0.74f, 0.12f}, {0.56f, 0.1f}, {0.36f, 0.08f}, {0.24f, 0.08f}}, 3), 64),
                     "#2E86C1"});
  // One turned profile cut in three bands: white cup, gold band, white rim.
  auto band = [](float y0, float y1) {
    // The radius grows with the square root of the height, quickly at the foot and slowly near the
    // rim: 0.24 at y = 0.08, about 0.43 at y = 0.4 and 0.5 at y = 0.68. The clamp on t keeps the
    // square root from giving NaN for a height below the foot.
    std::vector<Vector2> p;
    for (int k = 0; k <= 8; ++k) {
      float y = y0 + (y1 - y0) * float(k) / 8.0f;
      float t = (y - 0.08f) / 0.6f;  // 0 at the foot, 1 at the rim
      p.push_back({0.24f + 0.26f * std::sqrt(std::max(t, 0.0f)), y});
    }
    return p;
  };
  auto rim = band(0.5f, 0.68f);
  // Carries the wall on from its last point, radius 0.5 at y = 0.68, over the lip and down inside
  // to radius 0.45 at y = 0.65. The tea disc has that radius and height, so it closes the cup
  // exactly; move one and the other must follow.
  rim = Join(rim, Dense({{0.5f, 0.68f}, {0.46f, 0.68f}, {0.45f, 0.65f}}, 2));
  m.parts.push_back({"Cup",
                     Merge({Lathe(band(0.08f, 0.4f), 56), Lathe(rim, 56),
                            Tube(ArcPath({0.56f, 0.4f, 0}, 0.16f, -75, 85, 20), 0.045f, 12)}),
                     "#FDFEFE"});
  m.parts.push_back({"Band", Lathe(band(0.4f, 0.5f), 56), "#F4D03F"});
  m.parts.push_back({"Tea", Moved(Disc(0.45f, 56, 8), {0, 0.65f, 0}), "#6E4B2A"});
  return m;
}

// Jam and label are slices of one glass curve, cut at the shared heights 0.3 and 0.78. The jam
// shows below and above the label, so its part holds two slices.
CatalogueModel JamJar() {
  CatalogueModel m{"JamJar", {}};
  auto glass = [](float y0, float y1) {
    // The radius is 0.5 at mid height and falls to 0.44 at y = 0 and y = 1. The cube keeps the
    // middle almost straight, with 0.496 still left at y = 0.3. Without fabs the cube would be
    // negative below the middle and the jar would widen there instead of narrowing.
    std::vector<Vector2> p;
    for (int k = 0; k <= 10; ++k) {
      float y = y0 + (y1 - y0) * float(k) / 10.0f;
      float r = 0.5f - 0.06f * std::pow(std::fabs(y - 0.5f) / 0.5f, 3.0f);
      p.push_back({r, y});
    }
    return p;
  };
  m.parts.push_back({"Jam", Merge({Lathe(glass(0, 0.3f), 56), Lathe(glass(0.78f, 0.96f), 56)}), "#A93226"});
  m.parts.push_back({"Label", Lathe(glass(0.3f, 0.78f), 56), "#FDEBD0"});
  // A cloth over the lid, its hem in folds.
  auto folds = [](float a) { return 1.0f + 0.05f * std::cos(12 * a); };
  m.parts.push_back({"Cloth",
                     Lathe(Dense({{0.58f, 0.9f}, {0.54f, 1.02f}, {0.47f, 1.1f}, {0.4f, 1.16f}, {0.25f, 1.2f}, {0, 1.21f}}, 3), 72,
                           0, 360, folds),
                     "#2E86C1"});
  // The string is tied where the cloth's own points run from radius 0.54 at 1.02 to 0.47 at 1.1.
  // Halfway, at 1.06, that is about 0.505, so a ring of radius 0.5 lies in the cloth, with the
  // folds passing in and out of it.
  m.parts.push_back({"String", Moved(Torus(0.5f, 0.03f, 72, 8), {0, 1.06f, 0}), "#F4D03F"});
  // The fruit the jam is made of, drawn on the label.
  m.parts.push_back({"Fruit",
                     Merge({Ellipsoid({0.09f, 0.09f, 0.03f}, {-0.08f, 0.52f, -0.49f}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.09f, 0.09f, 0.03f}, {0.08f, 0.55f, -0.49f}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.09f, 0.09f, 0.03f}, {-0.08f, 0.52f, 0.49f}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.09f, 0.09f, 0.03f}, {0.08f, 0.55f, 0.49f}, {0, 0, 0}, 8, 16)}),
                     "#8E44AD"});
  return m;
}

// The profiles are written at a smaller size and scaled by `s`. Foot, body, ring and crown end and
// begin on the same points, such as radius 0.27 at 0.12 and radius 0.3 at 1.0, so a border has to
// be changed in both lists.
CatalogueModel PepperMill() {
  CatalogueModel m{"PepperMill", {}};
  const float s = 1.25f;
  m.parts.push_back({"Body",
                     Lathe(Scaled(Dense({{0.27f, 0.12f}, {0.22f, 0.35f}, {0.2f, 0.52f}, {0.22f, 0.7f}, {0.27f, 0.88f},
                                         {0.3f, 1.0f}},
                                        3),
                                  s),
                           48),
                     "#B9770E"});
  // Gives eight lobes of 6 percent. The multiplier of the angle must be a whole number, or the
  // radius at 360 degrees would differ from that at 0 and the turned surface would not close. The
  // angle is in radians, while the sweep passed to Lathe is in degrees.
  auto lobes = [](float a) { return 1.0f + 0.06f * std::cos(8 * a); };
  m.parts.push_back({"Crown",
                     Merge({Lathe(Scaled(Dense({{0.31f, 0}, {0.32f, 0.05f}, {0.29f, 0.12f}, {0.27f, 0.12f}}, 2), s), 48),
                            Lathe(Scaled(Dense({{0.3f, 1.08f}, {0.29f, 1.14f}, {0.24f, 1.28f}, {0.16f, 1.4f}, {0.08f, 1.46f},
                                                {0.05f, 1.47f}},
                                               3),
                                         s),
                                  64, 0, 360, lobes)}),
                     "#2C3E50"});
  m.parts.push_back({"Ring", Lathe(Scaled(Dense({{0.3f, 1.0f}, {0.315f, 1.04f}, {0.3f, 1.08f}}, 3), s), 48), "#E74C3C"});
  // The knob does not go through Scaled, so the crown's top is multiplied by `s` here: 1.47 * 1.25
  // + 0.05 = 1.8875. With a radius of 0.09 its underside is at 1.7975, which is 0.04 below the
  // crown's top at 1.8375, so no gap shows.
  m.parts.push_back({"Knob", Moved(MeshBuilder::UVSphere(0.09f, 12, 24), {0, 1.47f * s + 0.05f, 0}), "#D5D8DC"});
  return m;
}

CatalogueModel Toaster() {
  CatalogueModel m{"Toaster", {}};
  const float top = 0.85f;
  // The box is centred on its own origin, so lifting it by half its height stands it on the floor
  // with its upper face at `top`, the level the bread is placed by.
  m.parts.push_back({"Body", Moved(RoundedBox({1.3f, top, 0.8f}, 0.2f), {0, top / 2, 0}), "#E74C3C"});
  // A slice of bread: square with a domed top.
  std::vector<Vector2> slice{{-0.36f, 0}, {0.36f, 0}};
  // The top is two half circles of radius 0.18, right then left, in steps of 18 degrees. The right
  // one ends at (0, 0.28) and the left one would start there, so the left starts at i = 1 to avoid
  // a double point. With the two bottom corners this makes 2 + 11 + 10 = 23 points.
  for (float cx : {0.18f, -0.18f})
    for (int i = cx > 0 ? 0 : 1; i <= 10; ++i) {
      float a = Radians(18.0f * float(i));
      slice.push_back(Vector2(cx, 0.28f) + Vector2(std::cos(a), std::sin(a)) * 0.18f);
    }
  std::vector<std::shared_ptr<Mesh>> faces, crust;
  // ExtrudeApart keeps the flat faces and the rim as separate meshes, which is what lets bread and
  // crust have their own colours. Both get the same offset so they stay together, and that offset
  // sinks the slice 0.01 into the toaster. A fresh extrusion is made for each slice, so the two do
  // not share a mesh.
  for (float z : {-0.17f, 0.17f}) {
    Extruded e = ExtrudeApart(slice, 0.1f, 0.025f, 2);
    faces.push_back(Moved(e.faces, {0, top - 0.01f, z}));
    crust.push_back(Moved(e.rim, {0, top - 0.01f, z}));
  }
  m.parts.push_back({"Bread", Merge(faces), "#F5CBA7"});
  m.parts.push_back({"Crust", Merge(crust), "#8B5A2B"});
  // A turned shape has its axis along y. The -90 degree turn about x points that axis at -z, so
  // both dials stand out from the front face, which lies at z = -0.4.
  auto dial = Lathe(Dense({{0.1f, 0}, {0.1f, 0.05f}, {0.07f, 0.07f}, {0, 0.075f}}, 2), 32);
  m.parts.push_back({"Knobs",
                     Merge({Moved(RoundedBox({0.1f, 0.1f, 0.2f}, 0.04f, true), {0.68f, 0.55f, 0}),
                            Moved(dial, {0.35f, 0.3f, -0.4f}, {1, 1, 1}, {-90, 0, 0}),
                            Moved(Lathe(Dense({{0.1f, 0}, {0.1f, 0.05f}, {0.07f, 0.07f}, {0, 0.075f}}, 2), 32),
                                  {-0.35f, 0.3f, -0.4f}, {1, 1, 1}, {-90, 0, 0})}),
                     "#2C3E50"});
  return m;
}

// Walls, gables and roof are single sheets, so the order of corners decides which way they face.
// In the Quad calls here the first edge crossed with the second points out of the carton: for the
// front wall, -x crossed with +y gives -z.
CatalogueModel MilkCarton() {
  CatalogueModel m{"MilkCarton", {}};
  const float w = 0.8f, h = 1.25f, ridge = 0.36f;
  const Vector3 up(0, h, 0);
  std::vector<std::shared_ptr<Mesh>> walls{
      Quad({w / 2, 0, -w / 2}, {-w, 0, 0}, up, 8, 12), Quad({-w / 2, 0, w / 2}, {w, 0, 0}, up, 8, 12),
      Quad({-w / 2, 0, -w / 2}, {0, 0, w}, up, 8, 12), Quad({w / 2, 0, w / 2}, {0, 0, -w}, up, 8, 12)};
  // The gables under the ridge are the carton's own card.
  for (float x : {-w / 2, w / 2}) {
    auto g = std::make_shared<Mesh>();
    // The two gables need opposite corner orders to face outwards. `side` swaps the two lower
    // corners, so the normal is -x for the gable at -w/2 and +x for the one at w/2. The normals
    // are computed from that order, so the triangle must be filled in first.
    float side = x < 0 ? 1.0f : -1.0f;
    g->vertices = {{x, h, -w / 2 * side}, {x, h, w / 2 * side}, {x, h + ridge, 0}};
    g->triangles = {0, 1, 2};
    g->RecalculateNormals();
    walls.push_back(g);
  }
  m.parts.push_back({"Carton", Merge(walls), "#FDFEFE"});
  // The two slopes start at the eaves and meet at height h + ridge, 1.61. The bar on top is 0.14
  // high and centred 0.05 above that line, so it reaches 0.02 below the ridge and covers the seam.
  m.parts.push_back({"Roof",
                     Merge({Quad({w / 2, h, -w / 2}, {-w, 0, 0}, {0, ridge, w / 2}, 8, 5),
                            Quad({-w / 2, h, w / 2}, {w, 0, 0}, {0, ridge, -w / 2}, 8, 5),
                            Moved(RoundedBox({w + 0.04f, 0.14f, 0.05f}, 0.02f), {0, h + ridge + 0.05f, 0})}),
                     "#2E86C1"});
  const float tilt = std::atan2(w / 2, ridge) * 180.0f / kPi;
  // The cap is placed on the front slope, 45 percent of the way up. At that point 55 percent of
  // the half depth is left, hence y = h + 0.45 * ridge = 1.412 and z = -0.22. The two fractions
  // must add up to 1 or the cap leaves the roof's plane. Its profile begins at -0.02 so that the
  // foot is sunk.
  m.parts.push_back({"Cap",
                     Moved(Lathe(Dense({{0.11f, -0.02f}, {0.11f, 0.07f}, {0.08f, 0.09f}, {0, 0.095f}}, 2), 32),
                           {0.18f, h + ridge * 0.45f, -w / 2 * 0.55f}, {1, 1, 1}, {-tilt, 0, 0}),
                     "#E74C3C"});
  // The discs stand 0.005 off the walls, because surfaces in the same plane would flicker against
  // each other. Front and back turn by opposite angles so that both face outwards.
  m.parts.push_back({"Label",
                     Merge({Moved(Disc(0.24f, 40, 5), {0, 0.6f, -w / 2 - 0.005f}, {1, 1, 1}, {-90, 0, 0}),
                            Moved(Disc(0.24f, 40, 5), {0, 0.6f, w / 2 + 0.005f}, {1, 1, 1}, {90, 0, 0})}),
                     "#F4D03F"});
  return m;
}

CatalogueModel Pear() {
  CatalogueModel m{"Pear", {}};
  m.parts.push_back({"Pear",
                     Lathe(Scaled(Dense({{0.16f, 0}, {0.32f, 0.04f}, {0.46f, 0.15f}, {0.53f, 0.3f}, {0.53f, 0.45f},
                                         {0.46f, 0.6f}, {0.34f, 0.75f}, {0.26f, 0.9f}, {0.23f, 1.05f}, {0.2f, 1.16f},
                                         {0.14f, 1.26f}, {0.06f, 1.31f}, {0, 1.32f}},
                                        3),
                                  1.2f),
                           56),
                     "#C5D86D"});
  // Stem and leaf are in final units, not scaled like the fruit. The fruit's top is at 1.32 * 1.2
  // = 1.584, so a stem that starts at 1.5 has its foot inside the flesh.
  m.parts.push_back({"Stem", Tube({{0, 1.5f, 0}, {0.02f, 1.62f, 0}, {0.06f, 1.72f, 0}, {0.12f, 1.8f, 0}}, 0.035f, 10), "#6E4B2A"});
  m.parts.push_back({"Leaf", Leaf(0.45f, 0.2f, {0.04f, 1.68f, -0.02f}, {-20, 0, 25}), "#27AE60"});
  return m;
}


CatalogueModel SpinningTop() {
  CatalogueModel m{"SpinningTop", {}};
  // The body from the tip out to the rim, bulging: cut into alternating bands.
  auto body = [](float t0, float t1) {
    // Radius follows the square root of t while height follows t itself, which gives the bulge. At
    // t = 1 the radius is 0.8, the value at which the first top ring starts. t must not be
    // negative.
    std::vector<Vector2> p;
    for (int k = 0; k <= 8; ++k) {
      float t = t0 + (t1 - t0) * float(k) / 8.0f;
      p.push_back({0.06f + 0.74f * std::sqrt(t), 0.06f + 0.52f * t});
    }
    return p;
  };
  std::vector<std::shared_ptr<Mesh>> red, yellow;
  const float cuts[] = {0.02f, 0.22f, 0.45f, 0.72f, 1.0f};
  // Even bands go to red and odd ones to yellow. A cut value is the end of one band and the start
  // of the next, so the bands share their borders. The fourth band is yellow, which is why the top
  // rings carry on with red.
  for (int b = 0; b < 4; ++b) (b % 2 == 0 ? red : yellow).push_back(Lathe(body(cuts[b], cuts[b + 1]), 64));
  auto topRing = [](float r0, float r1) {
    // The height is worked out from the radius, so rings that share a radius share an edge: 0.6 at
    // radius 0.8, 0.62 at 0.55, 0.64 at 0.3 and 0.664 on the axis. The larger radius goes first,
    // continuing the way the body's profile runs.
    return Lathe(Dense({{r0, 0.6f + 0.08f * (0.8f - r0)}, {r1, 0.6f + 0.08f * (0.8f - r1)}}, 4), 64);
  };
  red.push_back(topRing(0.8f, 0.55f));
  yellow.push_back(topRing(0.55f, 0.3f));
  m.parts.push_back({"Red", Merge(red), "#E74C3C"});
  m.parts.push_back({"Yellow", Merge(yellow), "#F4D03F"});
  m.parts.push_back({"Top", topRing(0.3f, 0.0f), "#2E86C1"});
  // The rod starts at 0.6, below the top surface, which is near 0.66 around the axis, so its foot
  // is hidden. The ball at 1.3 with radius 0.11 reaches down to 1.19 and covers the rod's end at
  // 1.25.
  m.parts.push_back({"Handle",
                     Merge({Lathe(Dense({{0.0f, 0.0f}, {0.04f, 0.02f}, {0.06f, 0.06f}}, 2), 24),
                            Lathe(Dense({{0.06f, 0.6f}, {0.06f, 1.25f}}, 10), 24),
                            Moved(MeshBuilder::UVSphere(0.11f, 12, 24), {0, 1.3f, 0})}),
                     "#2C3E50"});
  return m;
}

CatalogueModel RockingHorse() {
  CatalogueModel m{"RockingHorse", {}};
  // Rockers: thick arcs of one big circle, seen from the side.
  std::vector<Vector2> rocker;
  // The centre of the circle is at height R, so the outer arc touches the floor at x = 0. The
  // outline goes forward along the outer arc and back along the inner one to make a closed loop.
  // The inner arc is 2 degrees shorter at both ends, which slants the tips.
  const float R = 1.6f, inner = 1.5f;
  for (int i = 0; i <= 24; ++i) rocker.push_back(Vector2(0, R) + R * Vector2(std::cos(Radians(238.0f + 64.0f * float(i) / 24)), std::sin(Radians(238.0f + 64.0f * float(i) / 24))));
  for (int i = 24; i >= 0; --i) rocker.push_back(Vector2(0, R) + inner * Vector2(std::cos(Radians(240.0f + 60.0f * float(i) / 24)), std::sin(Radians(240.0f + 60.0f * float(i) / 24))));
  // Gives the height of the rocker's upper edge at x, so the legs can end on it: 0.1 in the middle
  // and about 0.184 under the legs that reach x = 0.494. It holds only while x stays within
  // `inner`, as the square root would otherwise get a negative number.
  auto rockerY = [&](float x) { return R - std::sqrt(inner * inner - x * x); };
  m.parts.push_back({"Rockers",
                     Merge({Moved(Extrude(rocker, 0.09f, 0.02f, 2), {0, 0, -0.22f}), Moved(Extrude(rocker, 0.09f, 0.02f, 2), {0, 0, 0.22f})}),
                     "#2E86C1"});
  const float belly = 0.76f, back = 1.14f;
  std::vector<std::shared_ptr<Mesh>> horse{Moved(RoundedBox({0.95f, back - belly, 0.38f}, 0.14f), {0.05f, (back + belly) / 2, 0})};
  // The legs start 0.04 inside the body and spread outwards as they go down. Their feet are at z =
  // 0.13 * 1.7 = 0.221, in line with the rockers at 0.22. The x given to rockerY has to be the
  // foot's own x, 1.3 times the hip's, or the foot would float or sink.
  for (float x : {-0.3f, 0.38f})
    for (float z : {-0.13f, 0.13f})
      horse.push_back(Tube({{x, belly + 0.04f, z}, {x * 1.25f, (belly + rockerY(x * 1.3f)) / 2, z * 1.5f}, {x * 1.3f, rockerY(x * 1.3f), z * 1.7f}}, 0.055f, 12));
  // Neck and head, drawn from the side and given thickness.
  std::vector<Vector2> head{{-0.48f, 1.1f}, {-0.62f, 1.38f}, {-0.86f, 1.4f}, {-0.93f, 1.48f}, {-0.9f, 1.56f}, {-0.78f, 1.64f},
                            {-0.66f, 1.76f}, {-0.6f, 1.66f}, {-0.46f, 1.6f}, {-0.3f, 1.36f}, {-0.14f, 1.12f}};
  horse.push_back(Extrude(head, 0.24f, 0.05f, 3));
  m.parts.push_back({"Horse", Merge(horse), "#FDFEFE"});
  std::vector<Vector3> mane;
  // A slanted line from the poll down the back of the neck, lifted by up to 0.05 in the middle by
  // half a sine wave. The sine is zero at both ends, so they stay put.
  for (int i = 0; i <= 12; ++i) {
    float t = float(i) / 12;
    mane.push_back(Vector3(-0.6f + 0.42f * t, 1.68f - 0.52f * t + 0.05f * std::sin(kPi * t), 0));
  }
  // This part also holds the tail and the two eyes, because they have the same colour. The eyes
  // lie at z = 0.12 on either side, half of the head's 0.24 thickness, so about half of each ball
  // shows.
  m.parts.push_back({"Mane",
                     Merge({Tube(mane, 0.06f, 12),
                            Tube({{0.5f, 1.05f, 0}, {0.62f, 1.0f, 0}, {0.7f, 0.88f, 0}, {0.72f, 0.74f, 0}}, 0.05f, 12),
                            Moved(MeshBuilder::UVSphere(0.035f, 8, 16), {-0.74f, 1.55f, -0.12f}),
                            Moved(MeshBuilder::UVSphere(0.035f, 8, 16), {-0.74f, 1.55f, 0.12f})}),
                     "#6E4B2A"});
  m.parts.push_back({"Saddle", Moved(RoundedBox({0.34f, 0.05f, 0.44f}, 0.02f), {0.08f, back + 0.02f, 0}), "#E74C3C"});
  return m;
}

CatalogueModel ToyTrain() {
  CatalogueModel m{"ToyTrain", {}};
  // `deck` is the upper face of the chassis, and the boiler, cab and windows take their heights
  // from it. The boiler's axis is r / 2 above the deck, so the deck cuts it 60 degrees either side
  // of straight down. That hides 120 degrees and leaves the sweep from -120 to 120. Turning by 90
  // about z lays the shape along -x and puts angle 0 on top, so changing the axis height means
  // changing the sweep too.
  const float deck = 0.42f, r = 0.27f;
  m.parts.push_back({"Chassis", Moved(RoundedBox({1.55f, 0.2f, 0.6f}, 0.05f), {0, deck - 0.1f, 0}), "#2E86C1"});
  // The boiler lies along x; its lower third is inside the chassis and left out.
  auto boiler = Moved(Lathe(Dense({{r, 0}, {r, 0.85f}}, 12), 40, -120, 120), {0.1f, deck + r / 2, 0}, {1, 1, 1}, {0, 0, 90});
  auto cab = Moved(RoundedBox({0.5f, 0.66f, 0.6f}, 0.08f), {0.45f, deck + 0.33f, 0});
  // SplitBy hands back what matches the test first and the remainder second. The cab is 0.66 high,
  // so the test at 0.58 takes its upper 0.08, the rounded edge included, to be coloured as the
  // roof.
  auto [roof, walls] = SplitBy(*cab, [&](const Vector3& c) { return c.y > deck + 0.58f; });
  m.parts.push_back({"Body", Merge({boiler, walls}), "#E74C3C"});
  // The smokebox door closes the boiler's front; the chimney stands over it.
  m.parts.push_back({"Roof",
                     Merge({roof, Moved(Disc(r, 40, 6), {-0.75f, deck + r / 2, 0}, {1, 1, 1}, {0, 0, 90}),
                            Moved(Lathe(Dense({{0.1f, 0}, {0.09f, 0.22f}, {0.16f, 0.34f}, {0.16f, 0.38f}, {0.1f, 0.38f}}, 3), 32),
                                  {-0.55f, deck + r * 1.35f, 0})}),
                     "#2C3E50"});
  std::vector<std::shared_ptr<Mesh>> wheels;
  // A wheel of radius 0.2 with its centre at 0.2 just touches the floor. The 90 degree turn
  // carries the sign of `side`, so the same end of the cylinder faces outwards on both sides of
  // the train.
  for (float x : {-0.5f, -0.05f, 0.45f})
    for (float side : {-1.0f, 1.0f})
      wheels.push_back(Moved(MeshBuilder::Cylinder(0.2f, 0.07f, 32, 2, false, true), {x, 0.2f, 0.3f * side}, {1, 1, 1}, {90 * side, 0, 0}));
  // A quarter arc turned round the axis makes a dome. The boiler's top is at deck + 1.5 * r, so
  // starting at 1.45 * r sinks the dome's edge slightly. It is listed with the wheels only for its
  // colour.
  wheels.push_back(Moved(Lathe(Arc(0, 0, 0.11f, 0, 90, 8), 32), {-0.2f, deck + r * 1.45f, 0}));
  m.parts.push_back({"Wheels", Merge(wheels), "#F4D03F"});
  std::vector<std::shared_ptr<Mesh>> windows;
  // Both side windows cover x from 0.3 to 0.6, but the one at -z is drawn from the other end so
  // that it also faces outwards. They stand 0.003 off the cab's walls at 0.3 to keep the surfaces
  // from coinciding, as does the rear window at x = 0.703.
  for (float side : {-1.0f, 1.0f})
    windows.push_back(Quad({0.3f + (side < 0 ? 0.3f : 0), deck + 0.3f, 0.303f * side}, {side < 0 ? -0.3f : 0.3f, 0, 0}, {0, 0.22f, 0}, 6, 4));
  windows.push_back(Quad({0.703f, deck + 0.3f, 0.2f}, {0, 0, -0.4f}, {0, 0.22f, 0}, 8, 4));
  m.parts.push_back({"Windows", Merge(windows), "#FDFEFE"});
  return m;
}

CatalogueModel Drum() {
  // The stored model name differs from the function's name, so a lookup by name has to use this
  // string.
  CatalogueModel m{"SnareDrum", {}};
  const float R = 0.62f;
  m.parts.push_back({"Shell", Lathe(Dense({{R, 0.14f}, {R, 0.76f}}, 12), 64), "#E74C3C"});
  m.parts.push_back({"Rims",
                     Merge({Lathe(Dense({{R + 0.02f, 0}, {R + 0.05f, 0.03f}, {R + 0.05f, 0.11f}, {R, 0.14f}}, 2), 64),
                            Lathe(Dense({{R, 0.76f}, {R + 0.05f, 0.79f}, {R + 0.05f, 0.87f}, {R + 0.02f, 0.9f}, {R - 0.02f, 0.9f}}, 2), 64)}),
                     "#F4D03F"});
  m.parts.push_back({"Skin", Moved(Disc(R - 0.02f, 64, 12), {0, 0.89f, 0}), "#FDEBD0"});
  std::vector<Vector3> rope;
  // The rope takes 12 strokes of 30 degrees, climbing on even strokes and falling on odd ones. At
  // k = 12, t is 1.5, so it is halfway down the second stroke: y = 0.45 at 45 degrees. The number
  // of strokes must be even, so that after 360 degrees the rope is back at its starting height of
  // 0.18.
  for (int k = 0; k <= 12 * 8; ++k) {
    float t = float(k) / 8.0f;  // one zig or zag per unit
    float frac = t - std::floor(t);
    float y = int(std::floor(t)) % 2 == 0 ? 0.18f + 0.54f * frac : 0.72f - 0.54f * frac;
    float a = Radians(30.0f * t);
    // The path is 0.025 outside the shell and the tube's radius is 0.022, so the rope lies just
    // clear of the drum wall.
    rope.push_back({(R + 0.025f) * std::cos(a), y, (R + 0.025f) * std::sin(a)});
  }
  m.parts.push_back({"Rope", Tube(rope, 0.022f, 8), "#2E86C1"});
  m.parts.push_back({"Sticks",
                     Merge({Tube({{-0.55f, 0.93f, -0.1f}, {0.45f, 0.95f, 0.25f}}, 0.03f, 10),
                            Moved(MeshBuilder::UVSphere(0.06f, 8, 16), {-0.55f, 0.95f, -0.1f}),
                            Tube({{-0.35f, 0.96f, 0.35f}, {0.5f, 0.98f, -0.25f}}, 0.03f, 10),
                            Moved(MeshBuilder::UVSphere(0.06f, 8, 16), {-0.35f, 0.98f, 0.35f})}),
                     "#6E4B2A"});
  return m;
}

CatalogueModel TeddyBear() {
  CatalogueModel m{"TeddyBear", {}};
  m.parts.push_back({"Fur",
                     Merge({Ellipsoid({0.42f, 0.46f, 0.36f}, {0, 0.48f, 0}), Ellipsoid({0.34f, 0.32f, 0.32f}, {0, 1.2f, 0}),
                            Ellipsoid({0.12f, 0.12f, 0.08f}, {-0.27f, 1.46f, 0.02f}), Ellipsoid({0.12f, 0.12f, 0.08f}, {0.27f, 1.46f, 0.02f}),
                            Ellipsoid({0.11f, 0.26f, 0.12f}, {-0.47f, 0.58f, -0.06f}, {0, 0, -35}),
                            Ellipsoid({0.11f, 0.26f, 0.12f}, {0.47f, 0.58f, -0.06f}, {0, 0, 35}),
                            Ellipsoid({0.15f, 0.14f, 0.26f}, {-0.22f, 0.14f, -0.3f}), Ellipsoid({0.15f, 0.14f, 0.26f}, {0.22f, 0.14f, -0.3f})}),
                     "#B9770E"});
  // Holds the pale patches: muzzle, tummy, soles and inner ears. The soles are centred at z =
  // -0.56, exactly where the feet end, since -0.3 - 0.26 = -0.56, so half of their thickness
  // stands out. If a foot moves, its sole must be moved as well.
  m.parts.push_back({"Muzzle",
                     Merge({Ellipsoid({0.15f, 0.11f, 0.1f}, {0, 1.12f, -0.28f}), Ellipsoid({0.25f, 0.28f, 0.07f}, {0, 0.46f, -0.31f}),
                            Ellipsoid({0.09f, 0.09f, 0.03f}, {-0.22f, 0.14f, -0.56f}), Ellipsoid({0.09f, 0.09f, 0.03f}, {0.22f, 0.14f, -0.56f}),
                            Ellipsoid({0.07f, 0.07f, 0.03f}, {-0.27f, 1.46f, -0.06f}), Ellipsoid({0.07f, 0.07f, 0.03f}, {0.27f, 1.46f, -0.06f})}),
                     "#F5CBA7"});
  m.parts.push_back({"Face",
                     Merge({Ellipsoid({0.06f, 0.04f, 0.04f}, {0, 1.17f, -0.37f}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.035f, 0.035f, 0.035f}, {-0.12f, 1.3f, -0.28f}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.035f, 0.035f, 0.035f}, {0.12f, 1.3f, -0.28f}, {0, 0, 0}, 8, 16)}),
                     "#17202A"});
  // The triangle's point is at the origin, so the wing turns about the knot of the bow. The other
  // wing is the same shape built a second time and turned by 180 degrees about z.
  auto wing = Puffed(Extrude({{0, 0}, {0.17f, -0.09f}, {0.17f, 0.09f}}, 0.05f, 0, 0, false), 0.04f, 1);
  m.parts.push_back({"Bow",
                     Merge({Moved(wing, {0, 0.9f, -0.3f}, {1, 1, 1}, {-10, 0, 0}), Moved(Puffed(Extrude({{0, 0}, {0.17f, -0.09f}, {0.17f, 0.09f}}, 0.05f, 0, 0, false), 0.04f, 1), {0, 0.9f, -0.3f}, {1, 1, 1}, {-10, 0, 180}),
                            Ellipsoid({0.05f, 0.05f, 0.04f}, {0, 0.9f, -0.32f}, {0, 0, 0}, 8, 16)}),
                     "#E74C3C"});
  return m;
}

CatalogueModel Kite() {
  CatalogueModel m{"Kite", {}};
  const Vector3 at(0, 1.25f, 0);
  const Vector3 tilt(-12, 0, 0);  // faces the camera, which looks down a little
  const Vector2 top(0, 0.75f), right(0.5f, 0.05f), bottom(0, -0.85f), left(-0.5f, 0.05f), mid(0, 0.05f);
  auto panel = [&](Vector2 a, Vector2 b, Vector2 c) { return Moved(Extrude({a, b, c}, 0.04f, 0, 0, false), at, {1, 1, 1}, tilt); };
  m.parts.push_back({"Red", Merge({panel(top, left, mid), panel(mid, right, bottom)}), "#E74C3C"});
  m.parts.push_back({"Yellow", Merge({panel(top, mid, right), panel(left, bottom, mid)}), "#F4D03F"});
  // Applies to a single point the same tilt and offset that `panel` gives to its meshes, so spars
  // and tail stay fixed to the cloth when `at` or `tilt` changes. A negative z is in front of the
  // cloth.
  auto onKite = [&](Vector2 p, float z) { return at + Engine::EulerToQuaternion(tilt) * Vector3(p.x, p.y, z); };
  std::vector<Vector3> tail;
  // The tail starts at the kite's lower corner and swings sideways through one and a quarter
  // waves. The drop is computed from the corner's own height, so the end is at y = 0.08 whatever
  // the tilt.
  for (int i = 0; i <= 24; ++i) {
    float t = float(i) / 24;
    Vector3 start = onKite(bottom, 0);
    tail.push_back(start + Vector3(0.18f * std::sin(2.5f * kPi * t), -(start.y - 0.08f) * t, 0.1f * t));
  }
  m.parts.push_back({"Spars",
                     Merge({Tube({onKite(top, -0.035f), onKite(bottom, -0.035f)}, 0.022f, 8),
                            Tube({onKite(left, -0.035f), onKite(right, -0.035f)}, 0.022f, 8), Tube(tail, 0.018f, 8)}),
                     "#2C3E50"});
  std::vector<std::shared_ptr<Mesh>> bows;
  // The numbers index the 25 tail points, at a quarter, a half and three quarters of the length.
  // They have to be changed along with the number of steps above, and must not go past its last
  // point.
  for (int i : {6, 12, 18}) {
    auto wing = [&](float turn) {
      return Moved(Puffed(Extrude({{0, 0}, {0.13f, -0.07f}, {0.13f, 0.07f}}, 0.04f, 0, 0, false), 0.04f, 1), tail[size_t(i)],
                   {1, 1, 1}, {0, 0, turn});
    };
    bows.push_back(wing(0));
    bows.push_back(wing(180));
  }
  m.parts.push_back({"Bows", Merge(bows), "#2E86C1"});
  return m;
}

// Points of an ellipse about (cx, cy), counter-clockwise.
std::vector<Vector2> EllipseOutline(float cx, float cy, float a, float b, int steps) {
  std::vector<Vector2> out;
  // Stops one short of `steps`, because that point would fall on the first one again and the
  // outline is closed anyway.
  for (int i = 0; i < steps; ++i) {
    float t = 2 * kPi * float(i) / float(steps);
    out.push_back({cx + a * std::cos(t), cy + b * std::sin(t)});
  }
  return out;
}

// A strand that rises straight from `from` while swaying in x through one and a half waves. The
// sine is zero at both ends, so the strand ends directly above its root.
std::shared_ptr<Mesh> Wavy(const Vector3& from, float height, float sway, float radius) {
  std::vector<Vector3> path;
  for (int i = 0; i <= 16; ++i) {
    float t = float(i) / 16;
    path.push_back(from + Vector3(sway * std::sin(3 * kPi * t), height * t, 0));
  }
  return Tube(path, radius, 10);
}

CatalogueModel Fish() {
  CatalogueModel m{"Fish", {}};
  const float y = 1.05f;
  auto body = Puffed(Extrude(EllipseOutline(0, y, 0.58f, 0.38f, 40), 0.4f, 0, 0, false), 0.3f, 2);
  // Two bands, each 0.14 wide, centred on x = -0.3 and x = 0.12. Only x is tested, so a band goes
  // right round the body and shows on both sides.
  auto stripe = [](const Vector3& c) { return std::fabs(c.x + 0.3f) < 0.07f || std::fabs(c.x - 0.12f) < 0.07f; };
  auto [stripes, rest] = SplitBy(*body, stripe);
  m.parts.push_back({"Body", rest, "#E67E22"});
  // The whites of the eyes are put with the white stripes and the pupils with the dark fins. A
  // pupil is centred at 0.19, further out than the white's 0.15, and reaches 0.22 against 0.20, so
  // it is not swallowed.
  m.parts.push_back({"Stripes",
                     Merge({stripes, Ellipsoid({0.07f, 0.07f, 0.05f}, {-0.4f, y + 0.1f, -0.15f}, {0, 0, 0}, 10, 20),
                            Ellipsoid({0.07f, 0.07f, 0.05f}, {-0.4f, y + 0.1f, 0.15f}, {0, 0, 0}, 10, 20)}),
                     "#FDFEFE"});
  auto fin = [](const std::vector<Vector2>& outline, float depth) { return Puffed(Extrude(outline, depth, 0, 0, false), 0.06f, 1); };
  m.parts.push_back({"Fins",
                     Merge({fin({{0.5f, y}, {0.88f, y + 0.3f}, {0.8f, y}, {0.88f, y - 0.3f}}, 0.1f),
                            fin({{-0.2f, y + 0.3f}, {0.05f, y + 0.5f}, {0.3f, y + 0.3f}}, 0.08f),
                            Ellipsoid({0.14f, 0.07f, 0.03f}, {-0.12f, y - 0.1f, -0.19f}, {0, 0, -25}, 10, 20),
                            Ellipsoid({0.14f, 0.07f, 0.03f}, {-0.12f, y - 0.1f, 0.19f}, {0, 0, -25}, 10, 20),
                            Ellipsoid({0.035f, 0.035f, 0.03f}, {-0.43f, y + 0.1f, -0.19f}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.035f, 0.035f, 0.03f}, {-0.43f, y + 0.1f, 0.19f}, {0, 0, 0}, 8, 16)}),
                     "#2C3E50"});
  m.parts.push_back({"Weed", Merge({Wavy({0.3f, 0, 0.15f}, 0.6f, 0.06f, 0.04f), Wavy({-0.35f, 0, -0.1f}, 0.5f, 0.05f, 0.04f),
                                    Wavy({0.05f, 0, 0.25f}, 0.45f, 0.05f, 0.035f)}),
                     "#1E8449"});
  m.parts.push_back({"Bubbles",
                     Merge({Moved(MeshBuilder::UVSphere(0.06f, 10, 20), {-0.72f, y + 0.3f, 0}),
                            Moved(MeshBuilder::UVSphere(0.045f, 8, 16), {-0.8f, y + 0.48f, 0}),
                            Moved(MeshBuilder::UVSphere(0.035f, 8, 16), {-0.74f, y + 0.63f, 0})}),
                     "#FDFEFE"});
  return m;
}

CatalogueModel Whale() {
  CatalogueModel m{"Whale", {}};
  std::vector<Vector2> side{{-0.95f, 0.33f}, {-0.93f, 0.58f}, {-0.83f, 0.78f}, {-0.6f, 0.92f}, {-0.25f, 0.92f},
                            {0.1f, 0.8f}, {0.4f, 0.62f}, {0.6f, 0.52f}, {0.7f, 0.52f}, {0.7f, 0.4f},
                            {0.45f, 0.28f}, {0.15f, 0.12f}, {-0.25f, 0.05f}, {-0.65f, 0.08f}, {-0.87f, 0.18f}};
  auto body = Puffed(Extrude(side, 0.75f, 0, 0, false), 0.3f, 2);
  // The test in x stops the pale belly before the tail, whose underside would otherwise be
  // coloured too wherever it is lower than 0.3.
  auto [belly, back] = SplitBy(*body, [](const Vector3& c) { return c.y < 0.3f && c.x < 0.3f; });
  m.parts.push_back({"Body",
                     Merge({back, Puffed(Extrude({{0.62f, 0.44f}, {0.98f, 0.9f}, {0.86f, 0.55f}, {1.02f, 0.32f}}, 0.14f, 0, 0, false), 0.06f, 1)}),
                     "#2E86C1"});
  m.parts.push_back({"Belly", belly, "#D6EAF8"});
  std::vector<std::shared_ptr<Mesh>> spout{Tube({{-0.45f, 0.85f, 0}, {-0.45f, 1.15f, 0}}, 0.045f, 12)};
  // The angle is measured from straight up, so 0 is the middle jet. The 0.05 added to the halfway
  // point bends the side jets into an arch. The drop is centred 0.02 beyond the end of its jet
  // and, with a radius of 0.055, hides the tube's end.
  for (float a : {-50.0f, 0.0f, 50.0f}) {
    Vector3 dir(std::sin(Radians(a)), std::cos(Radians(a)), 0);
    spout.push_back(Tube({{-0.45f, 1.15f, 0}, Vector3(-0.45f, 1.15f, 0) + dir * 0.15f + Vector3(0, 0.05f, 0),
                          Vector3(-0.45f, 1.15f, 0) + dir * 0.28f},
                         0.035f, 10));
    spout.push_back(Moved(MeshBuilder::UVSphere(0.055f, 10, 20), Vector3(-0.45f, 1.15f, 0) + dir * 0.3f));
  }
  m.parts.push_back({"Spout", Merge(spout), "#48C9B0"});
  m.parts.push_back({"Eyes",
                     Merge({Ellipsoid({0.05f, 0.05f, 0.03f}, {-0.7f, 0.5f, -0.3f}, {0, 30, 0}, 8, 16),
                            Ellipsoid({0.05f, 0.05f, 0.03f}, {-0.7f, 0.5f, 0.3f}, {0, -30, 0}, 8, 16)}),
                     "#17202A"});
  return m;
}

CatalogueModel Shell() {
  CatalogueModel m{"Shell", {}};
  const Vector2 hinge(0, 0.3f);
  std::vector<Vector2> fan{hinge};
  // The fan covers 15 to 165 degrees round the hinge, which is the outline's first point. Here the
  // angle is in radians, and 24 waves to the full circle make one scallop every 15 degrees, ten
  // along the edge. The radius varies by 3 percent about 0.85.
  for (int i = 0; i <= 40; ++i) {
    float a = Radians(15.0f + 150.0f * float(i) / 40);
    float r = 0.85f * (1.0f + 0.03f * std::cos(24.0f * a));  // a scalloped edge
    fan.push_back(hinge + Vector2(std::cos(a), std::sin(a)) * r);
  }
  auto shell = Puffed(Extrude(fan, 0.26f, 0, 0, false), 0.3f, 2);
  // Ribs fanning out from the hinge, raised on both faces.
  auto rib = [&](const Vector3& p) { return std::atan2(p.y - hinge.y, p.x) * 180.0f / kPi; };
  // Depth is multiplied, not added to, so front and back swell alike and points at z = 0 do not
  // move. `a` is in degrees, so 12 * a repeats every 30 degrees. The normals were made for the old
  // surface and must be computed again after the loop.
  for (Vector3& v : shell->vertices) {
    float a = rib(v);
    v.z *= 1.0f + 0.18f * std::cos(Radians(a * 12.0f));
  }
  shell->RecalculateNormals();
  // Sorts by 15 degree sectors counted from the fan's first edge: at 52 degrees, 37 / 15 rounds
  // down to 2, which is even and so a rib, while 40 degrees gives 1 and stays shell. The test on z
  // leaves the thin outer edge in the shell's colour. The angle uses only x and y, so the swelling
  // above does not change it.
  auto [ribs, rest] = SplitBy(*shell, [&](const Vector3& c) {
    float a = rib(c) - 15.0f;
    return int(std::floor(a / 15.0f)) % 2 == 0 && std::fabs(c.z) > 0.02f;
  });
  m.parts.push_back({"Shell", rest, "#F8C471"});
  m.parts.push_back({"Ribs", ribs, "#E74C3C"});
  m.parts.push_back({"Hinge", Puffed(Extrude({{-0.3f, 0.03f}, {0.3f, 0.03f}, {0.12f, 0.38f}, {-0.12f, 0.38f}}, 0.18f, 0, 0, false), 0.06f, 1),
                     "#8E44AD"});
  m.parts.push_back({"Pearl", Moved(MeshBuilder::UVSphere(0.12f, 14, 28), {0, 0.12f, -0.32f}), "#FDFEFE"});
  return m;
}

CatalogueModel Anchor() {
  CatalogueModel m{"Anchor", {}};
  const Vector3 c(0, 0.6f, 0);
  const float R = 0.52f;
  std::vector<std::shared_ptr<Mesh>> iron{Moved(RoundedBox({0.2f, 1.2f, 0.2f}, 0.07f), {0, 0.6f + 0.5f, 0}),
                                          Moved(RoundedBox({0.9f, 0.16f, 0.16f}, 0.06f, true), {0, 1.42f, 0}),
                                          Tube(ArcPath(c, R, 195, 345, 30), 0.09f, 14)};
  // Adds a fluke at either end of the curved arm. `dir` is the arm's tangent pointing away from
  // the bottom, and its sign is flipped between the ends because the curve arrives at them in
  // opposite senses: both results point up and slightly outwards. `across` is `dir` turned by 90
  // degrees and gives the two base corners, set back 0.02 into the arm.
  for (float a : {195.0f, 345.0f}) {
    Vector3 end = c + R * Vector3(std::cos(Radians(a)), std::sin(Radians(a)), 0);
    Vector3 dir = a < 270 ? Vector3(std::sin(Radians(a)), -std::cos(Radians(a)), 0) : Vector3(-std::sin(Radians(a)), std::cos(Radians(a)), 0);
    Vector3 across(-dir.y, dir.x, 0);
    Vector3 tip = end + dir * 0.34f, l = end - dir * 0.02f + across * 0.18f, r = end - dir * 0.02f - across * 0.18f;
    iron.push_back(Extrude({{l.x, l.y}, {r.x, r.y}, {tip.x, tip.y}}, 0.14f, 0.03f, 2, false));
  }
  m.parts.push_back({"Anchor", Merge(iron), "#34495E"});
  m.parts.push_back({"Ring", Moved(Torus(0.15f, 0.055f, 36, 10), {0, 1.86f, 0}, {1, 1, 1}, {90, 0, 0}), "#F4D03F"});
  std::vector<Vector3> rope;
  // Three and a half turns rising from 0.75 to 1.25. The path's radius is 0.14 and the rope's
  // 0.03, so it comes within 0.11 of the axis, next to a shank whose half width is 0.1.
  for (int i = 0; i <= 80; ++i) {
    float t = float(i) / 80;
    float a = Radians(360.0f * 3.5f * t);
    rope.push_back({0.14f * std::cos(a), 0.75f + 0.5f * t, 0.14f * std::sin(a)});
  }
  m.parts.push_back({"Rope", Tube(rope, 0.03f, 8), "#E59866"});
  auto star = Puffed(Extrude(StarOutline(5, 0.3f, 0.13f), 0.08f, 0, 0, false), 0.06f, 1);
  m.parts.push_back({"Starfish", Moved(star, {0.5f, 0.04f, -0.35f}, {1, 1, 1}, {90, 20, 0}), "#E74C3C"});
  return m;
}

CatalogueModel Sandcastle() {
  CatalogueModel m{"Sandcastle", {}};
  const float rt = 0.42f, top = 0.95f;
  m.parts.push_back({"Sand", Lathe(Dense({{0.98f, 0}, {0.92f, 0.08f}, {0.8f, 0.14f}, {0.6f, 0.17f}, {rt + 0.02f, 0.18f}}, 3), 64), "#EDBB99"});
  // The wall narrows from rt + 0.02 to rt - 0.04, and the disc that closes it uses the same upper
  // radius. The wall begins at 0.16, below the 0.18 at which the sand reaches it, so there is no
  // gap at the foot.
  std::vector<std::shared_ptr<Mesh>> towers{Lathe(Dense({{rt + 0.02f, 0.16f}, {rt - 0.04f, top}}, 10), 56),
                                            Moved(Disc(rt - 0.04f, 56, 8), {0, top, 0})};
  // Eight battlements, centred 0.07 above the tower so that blocks 0.14 high stand on it. A turn
  // about y takes +x towards -z, while the positions go from +x towards +z, so it needs -a to make
  // a block face straight outwards.
  for (int i = 0; i < 8; ++i) {
    float a = 45.0f * float(i) + 22.5f;
    towers.push_back(Moved(RoundedBox({0.13f, 0.14f, 0.1f}, 0.03f), {(rt - 0.09f) * std::cos(Radians(a)), top + 0.07f, (rt - 0.09f) * std::sin(Radians(a))},
                           {1, 1, 1}, {0, -a, 0}));
  }
  auto ridges = [](float a) { return 1.0f + 0.05f * std::cos(10 * a); };
  // The corner towers begin at y = 0.1, inside the sand, which is about 0.15 high at that
  // distance. Their tips are at 0.1 + 0.53 = 0.63.
  for (int i = 0; i < 4; ++i) {
    float a = 45.0f + 90.0f * float(i);
    Vector3 at(0.72f * std::cos(Radians(a)), 0.1f, 0.72f * std::sin(Radians(a)));
    towers.push_back(Moved(Lathe(Dense({{0.19f, 0}, {0.14f, 0.5f}, {0.1f, 0.52f}, {0, 0.53f}}, 4), 40, 0, 360, ridges), at));
  }
  m.parts.push_back({"Towers", Merge(towers), "#B9770E"});
  // The door follows the tower's round front.
  std::vector<Vector2> door;
  // Repeats the tower wall's taper, from rt + 0.02 at 0.16 down by 0.06 at `top`, and adds 0.006
  // so that the door lies just in front. If the wall's profile changes, this formula has to change
  // too. The sweep from 250 to 290 is centred on 270, which is -z, the front.
  for (int k = 0; k <= 8; ++k) {
    float y = 0.17f + 0.33f * float(k) / 8;
    door.push_back({rt + 0.02f - 0.06f * (y - 0.16f) / (top - 0.16f) + 0.006f, y});
  }
  m.parts.push_back({"Door", Lathe(door, 8, 250, 290), "#6E4B2A"});
  m.parts.push_back({"Flag",
                     Moved(Extrude({{0, 0}, {0, 0.2f}, {-0.32f, 0.1f}}, 0.03f, 0, 0, false), {0, top + 0.42f, 0}),
                     "#E74C3C"});
  std::vector<std::shared_ptr<Mesh>> shells{Tube({{0, top, 0}, {0, top + 0.64f, 0}}, 0.02f, 8)};
  // Uses the same angles and distance as the corner towers. At 0.65 with a half height of 0.05, a
  // shell comes down over the tower's tip at 0.63. The flagpole is in this part because it is
  // white as well.
  for (int i = 0; i < 4; ++i) {
    float a = 45.0f + 90.0f * float(i);
    shells.push_back(Ellipsoid({0.08f, 0.05f, 0.08f}, {0.72f * std::cos(Radians(a)), 0.65f, 0.72f * std::sin(Radians(a))}, {0, 0, 0}, 8, 16));
  }
  m.parts.push_back({"Shells", Merge(shells), "#FDFEFE"});
  return m;
}

CatalogueModel Crab() {
  CatalogueModel m{"Crab", {}};
  const float y = 0.38f;
  // Dome and skirt are both made with radius 1 and given the same scale and position, so their
  // common edge stays joined when squashed to 0.56 by 0.44. The skirt's -0.25 becomes 0.25 * 0.34
  // = 0.085 below the dome.
  m.parts.push_back({"Shell",
                     Merge({Moved(Lathe(Arc(0, 0, 1, 0, 90, 12), 56), {0, y, 0}, {0.56f, 0.34f, 0.44f}),
                            Moved(Lathe(Dense({{1, -0.25f}, {1, 0}}, 3), 56), {0, y, 0}, {0.56f, 0.34f, 0.44f})}),
                     "#E74C3C"});
  std::vector<std::shared_ptr<Mesh>> legs;
  for (float side : {-1.0f, 1.0f})
    for (float z : {-0.18f, 0.0f, 0.18f})
      legs.push_back(Tube({{0.45f * side, y - 0.05f, z}, {0.72f * side, y + 0.02f, z * 1.3f}, {0.9f * side, 0.02f, z * 1.6f}}, 0.04f, 10));
  // `side` mirrors x and also the sign of the pincers' turns, so the left claw is a true mirror
  // image of the right. Both halves of a pincer are placed from `hand`, the end of the arm.
  for (float side : {-1.0f, 1.0f}) {
    Vector3 hand(0.5f * side, y + 0.08f, -0.62f);
    legs.push_back(Tube({{0.3f * side, y, -0.3f}, {0.45f * side, y + 0.05f, -0.48f}, hand}, 0.05f, 10));
    legs.push_back(Ellipsoid({0.09f, 0.06f, 0.15f}, hand + Vector3(0.05f * side, 0.05f, -0.1f), {0, -15 * side, 0}, 10, 20));
    legs.push_back(Ellipsoid({0.07f, 0.05f, 0.13f}, hand + Vector3(-0.06f * side, -0.02f, -0.09f), {0, 20 * side, 0}, 10, 20));
  }
  m.parts.push_back({"Legs", Merge(legs), "#F5B041"});
  std::vector<std::shared_ptr<Mesh>> eyes, pupils;
  // The stalk starts at y + 0.25, under the dome, which is about 0.29 high at that spot, so its
  // lower end is hidden. The pupils are pushed towards -z, the front of the eyeball.
  for (float side : {-1.0f, 1.0f}) {
    Vector3 eye(0.13f * side, y + 0.5f, -0.24f);
    eyes.push_back(Tube({{0.12f * side, y + 0.25f, -0.2f}, eye}, 0.025f, 8));
    eyes.push_back(Moved(MeshBuilder::UVSphere(0.075f, 10, 20), eye));
    pupils.push_back(Ellipsoid({0.035f, 0.035f, 0.02f}, eye + Vector3(0, 0.01f, -0.07f), {0, 0, 0}, 8, 16));
  }
  m.parts.push_back({"Eyes", Merge(eyes), "#FDFEFE"});
  m.parts.push_back({"Pupils", Merge(pupils), "#17202A"});
  return m;
}

// The radii and heights are fractions of `r` and `h`, so the hollow flare keeps its form at any
// size. The profile ends on the axis, which closes the top in a point at height h.
std::shared_ptr<Mesh> Pedestal(float r, float h) {
  return Lathe(Dense({{r, 0}, {r * 0.95f, h * 0.3f}, {r * 0.7f, h * 0.5f}, {r * 0.25f, h * 0.9f}, {0, h}}, 3), 48);
}

CatalogueModel Star() {
  CatalogueModel m{"Star", {}};
  const Vector3 at(0, 1.25f, 0);
  Extruded star = ExtrudeApart(StarOutline(5, 0.78f, 0.36f), 0.3f, 0.07f, 3, false);
  m.parts.push_back({"Star", Moved(star.faces, at), "#F4D03F"});
  m.parts.push_back({"Edge", Moved(star.rim, at), "#E67E22"});
  m.parts.push_back({"Stand", Merge({Pedestal(0.38f, 0.16f), Tube({{0, 0.15f, 0}, {0, 0.92f, 0}}, 0.045f, 12)}), "#2E86C1"});
  // The star is 0.3 thick, so its front face is at z = -0.15 and the features are centred just
  // beyond it. Changing the thickness means changing this too. The smile runs from 200 to 340
  // degrees and so passes through the lowest point of its circle.
  const float front = -0.152f;
  std::vector<Vector3> smile = ArcPath({0, 1.2f, front}, 0.13f, 200, 340, 12);
  m.parts.push_back({"Face",
                     Merge({Ellipsoid({0.045f, 0.065f, 0.02f}, {-0.11f, 1.33f, front}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.045f, 0.065f, 0.02f}, {0.11f, 1.33f, front}, {0, 0, 0}, 8, 16), Tube(smile, 0.022f, 8)}),
                     "#17202A"});
  m.parts.push_back({"Cheeks",
                     Merge({Ellipsoid({0.07f, 0.045f, 0.015f}, {-0.22f, 1.2f, front}, {0, 0, 0}, 8, 16),
                            Ellipsoid({0.07f, 0.045f, 0.015f}, {0.22f, 1.2f, front}, {0, 0, 0}, 8, 16)}),
                     "#F5A3B7"});
  return m;
}

CatalogueModel Heart() {
  CatalogueModel m{"Heart", {}};
  std::vector<Vector2> outline;
  // The classic heart curve, started at the notch. The power is a whole number, which keeps it
  // defined where the sine is negative; a fraction would give NaN for the left half. The lowest
  // point is -17, and -17 * 0.048 + 1.18 = 0.364, so the tip is sunk into the pedestal, whose top
  // is at 0.4.
  for (int i = 0; i < 64; ++i) {
    float t = 2 * kPi * float(i) / 64;
    float x = 16 * std::pow(std::sin(t), 3.0f);
    float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    outline.push_back(Vector2(x, y) * 0.048f + Vector2(0, 1.18f));
  }
  m.parts.push_back({"Heart", Puffed(Extrude(outline, 0.42f, 0, 0, false), 0.3f, 2), "#E74C3C"});
  std::vector<std::shared_ptr<Mesh>> white{Pedestal(0.45f, 0.4f)};
  std::vector<std::shared_ptr<Mesh>> gold;
  // The arrow is set by its two ends alone. The shaft is drawn as a piece of 0.5 and one of 0.45,
  // leaving about 1.08 of its 2.03 length undrawn in the middle, where the heart is. Point and
  // feathers are flat shapes turned by the slope in the xy plane only, so the shaft's slight lean
  // in z is not passed on to them.
  const Vector3 tail(-1.0f, 0.78f, -0.05f), head(0.98f, 1.22f, 0.05f);
  const Vector3 dir = glm::normalize(head - tail);
  gold.push_back(Tube({tail, tail + dir * 0.5f}, 0.03f, 10));
  gold.push_back(Tube({head - dir * 0.45f, head}, 0.03f, 10));
  const float slope = std::atan2(dir.y, dir.x) * 180.0f / kPi;
  gold.push_back(Moved(Extrude({{0, -0.09f}, {0.2f, 0}, {0, 0.09f}}, 0.05f, 0.015f, 2, false), head, {1, 1, 1}, {0, 0, slope}));
  for (float side : {-1.0f, 1.0f})
    white.push_back(Moved(Extrude({{0, 0}, {0.2f, 0}, {0.14f, 0.1f * side}, {-0.04f, 0.1f * side}}, 0.03f, 0, 0, false),
                          tail + dir * 0.02f, {1, 1, 1}, {0, 0, slope}));
  for (const Vector3& at : {Vector3(-0.85f, 1.75f, 0), Vector3(0.9f, 1.7f, 0.05f), Vector3(-0.75f, 0.35f, -0.1f)})
    gold.push_back(Moved(Puffed(Extrude(StarOutline(4, 0.14f, 0.05f), 0.05f, 0, 0, false), 0.04f, 1), at));
  m.parts.push_back({"White", Merge(white), "#FDFEFE"});
  m.parts.push_back({"Gold", Merge(gold), "#F4D03F"});
  return m;
}

CatalogueModel Bell() {
  CatalogueModel m{"Bell", {}};
  std::vector<Vector2> profile = Dense({{0.8f, 0}, {0.82f, 0.06f}, {0.74f, 0.12f}, {0.63f, 0.22f}, {0.54f, 0.4f}, {0.48f, 0.62f},
                                        {0.46f, 0.84f}, {0.45f, 0.9f}, {0.44f, 1.0f}, {0.39f, 1.12f}, {0.26f, 1.22f},
                                        {0.11f, 1.26f}, {0, 1.27f}},
                                       2);
  // Picks the profile points between two heights. The tolerance lets a point on a border belong to
  // both bands, where rounding could otherwise drop it from one. Nothing is interpolated, so the
  // limits must be heights found in the profile, as 0.12, 0.84 and 1.0 are; with others the bands
  // would end at different points and leave a gap.
  auto cut = [&](float y0, float y1) {
    std::vector<Vector2> p;
    for (const Vector2& q : profile)
      if (q.y >= y0 - 1e-4f && q.y <= y1 + 1e-4f) p.push_back(q);
    return Lathe(p, 64);
  };
  m.parts.push_back({"Bell", Merge({cut(0.12f, 0.84f), cut(1.0f, 1.27f)}), "#F4D03F"});
  m.parts.push_back({"Bands", Merge({cut(0, 0.12f), cut(0.84f, 1.0f)}), "#FDFEFE"});
  const Vector3 knot(0, 1.3f, -0.12f);
  // The ellipse is centred as far from the origin as it is long to one side, 0.17, so its end lies
  // on the origin and the loop turns about the knot. Turns of 20 and 160 degrees mirror each
  // other.
  auto loop = Puffed(Extrude(EllipseOutline(0.17f, 0, 0.17f, 0.09f, 20), 0.07f, 0, 0, false), 0.05f, 1);
  std::vector<std::shared_ptr<Mesh>> bow{Moved(loop, knot, {1, 1, 1}, {0, 0, 20}),
                                         Moved(Puffed(Extrude(EllipseOutline(0.17f, 0, 0.17f, 0.09f, 20), 0.07f, 0, 0, false), 0.05f, 1),
                                               knot, {1, 1, 1}, {0, 0, 160}),
                                         Moved(MeshBuilder::UVSphere(0.07f, 10, 20), knot)};
  for (float x : {-0.08f, 0.0f, 0.08f}) bow.push_back(Moved(MeshBuilder::UVSphere(0.05f, 8, 16), {x, 1.36f + (x == 0 ? 0.05f : 0), 0.08f}));
  m.parts.push_back({"Bow", Merge(bow), "#E74C3C"});
  m.parts.push_back({"Leaves", Merge({Leaf(0.34f, 0.16f, {0.05f, 1.33f, 0.05f}, {0, 0, 30}), Leaf(0.34f, 0.16f, {-0.05f, 1.33f, 0.05f}, {0, 0, 150})}),
                     "#27AE60"});
  return m;
}

CatalogueModel Acorn() {
  CatalogueModel m{"Acorn", {}};
  const float s = 1.3f;
  m.parts.push_back({"Nut",
                     Lathe(Scaled(Dense({{0.02f, 0.01f}, {0.08f, 0.03f}, {0.2f, 0.12f}, {0.34f, 0.3f}, {0.42f, 0.5f},
                                         {0.44f, 0.68f}, {0.43f, 0.8f}},
                                        3),
                                  s),
                           56),
                     "#D68910"});
  // There are 24 scales on 72 segments, only three samples to a scale. A count of 24 segments
  // would hit the same phase every time and turn the cap smooth, so the two numbers must be
  // changed together.
  auto scales = [](float a) { return 1.0f + 0.035f * std::cos(24 * a); };
  // The cap starts at 0.78, below the nut's edge at 0.8, so the two overlap. The stem is not
  // passed through Scaled, so its heights are multiplied by `s` one by one; its foot at 1.14 * s
  // is just below the cap's top at 1.16 * s.
  m.parts.push_back({"Cap",
                     Merge({Lathe(Scaled(Dense({{0.43f, 0.78f}, {0.5f, 0.82f}, {0.52f, 0.9f}, {0.48f, 1.0f}, {0.38f, 1.08f},
                                                {0.24f, 1.13f}, {0.1f, 1.15f}, {0, 1.16f}},
                                               3),
                                         s),
                                  72, 0, 360, scales),
                            Tube({{0, 1.14f * s, 0}, {0.02f, 1.28f * s, 0}, {0.1f, 1.36f * s, 0}}, 0.04f, 10)}),
                     "#6E4B2A"});
  std::vector<Vector2> oak;
  // The same walk as in LeafOutline, out along the lower edge and back along the upper without
  // repeating the tips. The cosine makes five waves along the leaf and varies the width between
  // 0.4 and 1 times the sine, which forms the lobes. The width formula is written in both loops
  // and must stay the same, or the halves would not match.
  for (int i = 0; i <= 24; ++i) {
    float t = float(i) / 24;
    float w = 0.2f * std::sin(kPi * t) * (0.7f + 0.3f * std::cos(10 * kPi * t));
    oak.push_back({0.55f * t, -w});
  }
  for (int i = 23; i > 0; --i) {
    float t = float(i) / 24;
    float w = 0.2f * std::sin(kPi * t) * (0.7f + 0.3f * std::cos(10 * kPi * t));
    oak.push_back({0.55f * t, w});
  }
  m.parts.push_back({"Leaf", Moved(Puffed(Extrude(oak, 0.04f, 0, 0, false), 0.06f, 1), {0.08f, 1.42f, 0.15f}, {1, 1, 1}, {0, 20, 20}), "#27AE60"});
  return m;
}

CatalogueModel Strawberry() {
  CatalogueModel m{"Strawberry", {}};
  const std::vector<Vector2> profile = Dense({{0.03f, 0.02f}, {0.14f, 0.1f}, {0.3f, 0.3f}, {0.43f, 0.55f}, {0.5f, 0.8f},
                                              {0.48f, 0.98f}, {0.4f, 1.1f}, {0.24f, 1.17f}, {0, 1.19f}},
                                             3);
  auto lobes = [](float a) { return 1.0f + 0.04f * std::cos(6 * a); };
  m.parts.push_back({"Berry", Lathe(profile, 64, 0, 360, lobes), "#E74C3C"});
  std::vector<std::shared_ptr<Mesh>> seeds;
  // Rows are taken from the turned profile itself, leaving out the tip and the part under the
  // leaves. `row` stays odd, so row % 4 alternates between 3 and 1 and shifts every other row by
  // 16 degrees, about half of the 32.7 between seeds. Adding 4 on the left avoids subtracting from
  // an unsigned size, which would wrap for a short profile.
  for (size_t row = 3; row + 4 < profile.size(); row += 2)
    for (int k = 0; k < 11; ++k) {
      float deg = 360.0f * float(k) / 11 + (row % 4 == 1 ? 16.0f : 0.0f);
      // The berry's lobes are applied here as well, with the angle in radians as Lathe uses it, so
      // the seeds follow the surface, and 0.005 lifts them slightly.
      float r = profile[row].x * lobes(Radians(deg)) + 0.005f;
      seeds.push_back(Ellipsoid({0.025f, 0.035f, 0.025f}, {r * std::cos(Radians(deg)), profile[row].y, r * std::sin(Radians(deg))},
                                {0, -deg, 0}, 4, 8));
    }
  m.parts.push_back({"Seeds", Merge(seeds), "#F9E79F"});
  auto calyx = Puffed(Extrude(StarOutline(6, 0.42f, 0.16f), 0.04f, 0, 0, false), 0.06f, 1);
  m.parts.push_back({"Leaves",
                     Merge({Moved(calyx, {0, 1.2f, 0}, {1, 1, 1}, {90, 0, 0}),
                            Tube({{0, 1.2f, 0}, {0.02f, 1.35f, 0}, {0.07f, 1.45f, 0}}, 0.035f, 10)}),
                     "#27AE60"});
  return m;
}

CatalogueModel Candle() {
  CatalogueModel m{"Candle", {}};
  m.parts.push_back({"Holder",
                     Merge({Lathe(Dense({{0.62f, 0}, {0.64f, 0.05f}, {0.6f, 0.09f}, {0.4f, 0.08f}, {0.26f, 0.09f}, {0.27f, 0.2f},
                                         {0.22f, 0.22f}},
                                        3),
                                  56),
                            Moved(Torus(0.12f, 0.035f, 32, 10), {0.72f, 0.09f, 0}, {1, 1, 1}, {90, 0, 0})}),
                     "#2E86C1"});
  std::vector<std::shared_ptr<Mesh>> wax{Lathe(Dense({{0.22f, 0.2f}, {0.22f, 1.1f}, {0.15f, 1.1f}, {0.06f, 1.08f}, {0.03f, 1.08f}}, 8), 48)};
  // Five drips, 72 degrees apart, with lengths repeating 0.09, 0.13, 0.17. The centre is lowered
  // by 0.7 of the length, so the upper ends stay close to the rim at 1.1 while longer drips reach
  // further down. They are centred 0.005 inside the wall, so nearly half of their depth shows.
  for (int i = 0; i < 5; ++i) {
    float a = 72.0f * float(i) + 10;
    float len = 0.09f + 0.04f * float(i % 3);
    wax.push_back(Ellipsoid({0.05f, len, 0.04f}, {0.215f * std::cos(Radians(a)), 1.1f - len * 0.7f, 0.215f * std::sin(Radians(a))},
                            {0, -a, 0}, 8, 16));
  }
  m.parts.push_back({"Candle", Merge(wax), "#E74C3C"});
  m.parts.push_back({"Wick", Tube({{0, 1.07f, 0}, {0.01f, 1.18f, 0}}, 0.02f, 8), "#17202A"});
  // The profile starts and ends on the axis, so the flame is closed at both ends. It starts at
  // 1.15, below the wick's end at 1.18, and so surrounds the tip of the wick.
  m.parts.push_back({"Flame", Lathe(Dense({{0, 1.15f}, {0.06f, 1.19f}, {0.09f, 1.26f}, {0.07f, 1.36f}, {0.03f, 1.46f}, {0, 1.52f}}, 3), 32),
                     "#F39C12"});
  return m;
}

CatalogueModel Apple() {
  CatalogueModel m{"Apple", {}};
  const float s = 1.25f;
  m.parts.push_back({"Apple",
                     Lathe(Scaled(Dense({{0.12f, 0.05f}, {0.3f, 0.02f}, {0.46f, 0.1f}, {0.56f, 0.28f}, {0.59f, 0.48f},
                                         {0.56f, 0.68f}, {0.46f, 0.84f}, {0.3f, 0.9f}, {0.16f, 0.875f}, {0.06f, 0.85f},
                                         {0, 0.845f}},
                                        3),
                                  s),
                           64),
                     "#E74C3C"});
  // The hollow round the stem is shallow: a deeper one hides the stem's foot behind its rim from
  // wherever the game throws, and the stem could not be finished.
  m.parts.push_back({"Stem", Tube({{0, 0.84f * s, 0}, {0.02f, 0.95f * s, 0}, {0.07f, 1.08f * s, 0}}, 0.035f, 10), "#6E4B2A"});
  m.parts.push_back({"Leaf", Leaf(0.42f, 0.2f, {0.03f, 1.0f * s, 0}, {-15, 10, 20}), "#27AE60"});
  // The worm starts inside the apple, about 0.56 from the axis where the flesh is over 0.7 wide,
  // and comes out towards the front. The ball at the end of the tube forms its head.
  m.parts.push_back({"Worm",
                     Merge({Tube({{0.1f, 0.6f, -0.55f}, {0.12f, 0.62f, -0.78f}, {0.16f, 0.74f, -0.86f}, {0.2f, 0.86f, -0.84f}}, 0.06f, 12),
                            Moved(MeshBuilder::UVSphere(0.085f, 12, 24), {0.21f, 0.92f, -0.83f})}),
                     "#F5A3B7"});
  return m;
}

}  // namespace

// The builders above are local to this source, so a new model has to be added to this list to be
// seen elsewhere. Each call builds all the meshes again, so a caller that needs them repeatedly
// should keep the result. The models come back in the order written here.
std::vector<CatalogueModel> CatalogueModels() {
  return {Teacup(), JamJar(), PepperMill(), Toaster(), MilkCarton(), Pear(),
          SpinningTop(), RockingHorse(), ToyTrain(), Drum(), TeddyBear(), Kite(),
          Fish(), Whale(), Shell(), Anchor(), Sandcastle(), Crab(),
          Star(), Heart(), Bell(), Acorn(), Strawberry(), Candle(), Apple()};
}

// Composes the bundled levels from primitives and writes them as content: one binary glTF
// model per level (assets/models/<Level>.glb: a node per part, named after it, its material's
// base colour the part's colour) and one level template per model (assets/templates/<Level>.json)
// whose paint targets name their parts. The output depends only on this source: rebuilding
// reproduces it byte for byte. Every paintable part is subdivided until no two neighbouring
// vertices are further apart than a quarter of the splash's inner radius, so a splash paints a
// round spot on a flat wall as well as on a sphere.
//
//   vermelo-level-builder [--out ASSETS_DIR] [--list]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/base/Color.h"
#include "engine/platform/AtomicFile.h"
#include "core/LevelLook.h"
#include "engine/render/GltfWriter.h"
#include "engine/render/MeshBuilder.h"
#include "tools/models/Catalogue.h"
#include "tools/models/Shapes.h"

#include <glm/gtx/quaternion.hpp>

using namespace Engine;

namespace {

// A part becomes one node in the model file and one paint target in the template. Both sides find
// it by name, as in "models/House.glb#Roof", so the name has to be unique among the parts and
// decor of its model.
struct Part {
  std::string name;
  std::shared_ptr<Mesh> mesh;  // in the part's own space
  Vector3 position{0, 0, 0};
  Vector3 euler{0, 0, 0};
  std::string color;  // "#RRGGBB"
};

// Level furniture nobody paints: shown with a material of its own (the paint material takes the
// level's unpainted look, which would make it read as a part left to paint), slid to and fro
// by a Mover.
struct Decor {
  std::string name;
  std::shared_ptr<Mesh> mesh;
  // Decor gets a Mover whatever this value is, while an orb with a zero delta gets none.
  Vector3 moverDelta{0, 0, 0};
  float moverDuration = 2;
};

// A colour pickup: a small trigger orb sliding above the model. It sits high enough that no
// throw at the model's paint crosses it, whichever way the model is turned: taking it is the
// player's choice (the balls after it leave the group's colour until a colour slot is tapped).
struct ColorOrb {
  // Names the template's child only: an orb shows the shared Ball model, so no geometry of its own
  // goes into the level's model file.
  std::string name;
  Vector3 position;
  Vector3 moverDelta{0, 0, 0};
  float moverDuration = 2;
  bool rainbow = false;
  float colorChangeDelay = 1;
};

// One level before it is written. main subdivides the part meshes in place, LookOf picks the stage
// and unpainted colours from the part colours, WriteModel turns parts and decor into geometry, and
// TemplateJson turns parts, decor and orbs into scene nodes. The order of the parts matters: it
// sets the template ids and which part a shared material is named after.
struct Model {
  std::string name;
  std::vector<Part> parts;
  Vector3 endRotation{0, 0, 0};  // the models face the camera (-z): the end spin comes back to the front
  std::vector<Decor> decor{};
  std::vector<ColorOrb> orbs{};
};

// Bakes a placement into the vertices. It changes the mesh it is given and returns the same
// pointer, so a mesh that is needed twice has to be built twice, as the builders below do.
std::shared_ptr<Mesh> Moved(std::shared_ptr<Mesh> m, const Vector3& at, const Vector3& scale = {1, 1, 1},
                            const Vector3& euler = {0, 0, 0}) {
  MeshBuilder::Transform(*m, at, EulerToQuaternion(euler), scale);
  return m;
}

// Joins pieces into one new mesh. The result is a single paint target with one colour, however far
// apart the pieces are, and an empty list gives an empty mesh.
std::shared_ptr<Mesh> Merge(std::vector<std::shared_ptr<Mesh>> pieces) {
  auto m = std::make_shared<Mesh>();
  for (auto& p : pieces) MeshBuilder::Append(*m, *p);
  return m;
}

constexpr float kPi = 3.14159265358979f;

// CoreDef's paintInRadius, in world units (the levels are built at scale 1).
constexpr float kSplashInnerRadius = 0.2f;
// 0.2 / 4 = 0.05 world units, the limit main passes to Subdivide. It has to follow the splash
// radius: with a larger radius the meshes are merely denser than needed, with a smaller one the
// painted spots turn coarse.
constexpr float kMaxVertexSpacing = kSplashInnerRadius / 4;

float Radians(float deg) { return deg * kPi / 180.0f; }

// The profile tools the later models use too.
using LevelShapes::Arc;
using LevelShapes::Dense;
using LevelShapes::Join;
using LevelShapes::Quad;
// A surface of revolution swept over [fromDeg, toDeg], its radius scaled by `wave(angle)`.
std::shared_ptr<Mesh> Revolve(const std::vector<Vector2>& profile, int segments, float fromDeg = 0,
                              float toDeg = 360, const std::function<float(float)>& wave = nullptr) {
  // The sweep bounds are in degrees, but `wave` is called with radians: cos(16 * a) in the
  // cupcake's wrapper gives 16 folds per turn. Without a wave the radius stays as the profile has
  // it.
  return LevelShapes::Lathe(profile, segments, fromDeg, toDeg, wave);
}

// An open tube of `radius` from `a` to `b`.
std::shared_ptr<Mesh> Rod(const Vector3& a, const Vector3& b, float radius, int segments, int rings) {
  // The tube is built standing on the origin along +y, then turned onto the direction from a to b
  // and moved to a. The points must differ, since normalizing a zero vector gives NaN. Both ends
  // are open, so callers sink them into something or cover them with a sphere.
  auto m = MeshBuilder::Cylinder(radius, glm::length(b - a), segments, rings, false, false);
  MeshBuilder::Transform(*m, a, glm::rotation(Vector3(0, 1, 0), glm::normalize(b - a)), {1, 1, 1});
  return m;
}

// A ring of tube `tube` around a circle of radius `R` in the xz plane.
std::shared_ptr<Mesh> Torus(float R, float tube, int segments, int sides) {
  // The profile is a full circle whose centre lies R from the axis, going round from -90 to 270
  // degrees, so its first and last points coincide and the tube closes.
  return Revolve(Arc(R, 0, tube, -90, 270, sides), segments);
}

std::shared_ptr<Mesh> Ellipsoid(const Vector3& radii, int rings, int segments, const Vector3& at,
                                const Vector3& euler = {0, 0, 0}) {
  // The sphere has radius 1, so the scale passed to Moved is directly the three half-widths.
  return Moved(MeshBuilder::UVSphere(1, rings, segments), at, radii, euler);
}

// A flat disc of `radius` in the xz plane facing up, `wave` shaping its outline.
std::shared_ptr<Mesh> Disc(float radius, int segments, int rings, const std::function<float(float)>& wave = nullptr,
                           float fromDeg = 0, float toDeg = 360) {
  std::vector<Vector2> profile;
  // The rings run from the rim to the centre: radius 0.13 with 4 rings gives 0.13, 0.0975, 0.065,
  // 0.0325 and 0. This is the same inward direction in which the dome profiles below end. `rings`
  // must be at least 1, because 0 would divide zero by zero.
  for (int i = 0; i <= rings; ++i) profile.push_back({radius * (1 - float(i) / float(rings)), 0});
  return Revolve(profile, segments, fromDeg, toDeg, wave);
}

// The four sides of a box (no top, no bottom) centred on the origin.
std::shared_ptr<Mesh> BoxSides(const Vector3& size, int du, int dv) {
  Vector3 h = size * 0.5f, x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
  // The narrower sides get steps in proportion to their width so the cells keep about the same
  // size. The car's cabin, 1.0 by 0.72 with du 10, gives 7.2 and so 7 steps. The minimum of 1
  // keeps a very thin box from getting none.
  int dz = std::max(1, int(float(du) * size.z / size.x + 0.5f));
  // For each quad the first edge crossed with the second points out of the box, for example -x
  // crossed with y gives -z on the front. The other Quad calls in this file keep to the same rule;
  // swapping the two edges would turn a face inwards.
  return Merge({Quad({-h.x, -h.y, h.z}, x, y, du, dv), Quad({h.x, -h.y, -h.z}, -x, y, du, dv),
                Quad({h.x, -h.y, h.z}, -z, y, dz, dv), Quad({-h.x, -h.y, -h.z}, z, y, dz, dv)});
}

// A point on a profile turned to `deg` about y.
Vector3 OnRing(float r, float y, float deg) { return {r * std::cos(Radians(deg)), y, r * std::sin(Radians(deg))}; }

// Sizes are in world units; a level stands about 2 units tall, centred on the origin.
std::vector<Model> Models() {
  // The order here is the order in which main writes and lists the levels. Empty braces for a
  // part's position and rotation leave it where its mesh was built.
  std::vector<Model> out;
  {
    Model m{"House", {}};
    // The box is centred on its own origin, so half its height, 0.55, lifts its underside to y 0.
    m.parts.push_back({"Walls", MeshBuilder::Box({1.6f, 1.1f, 1.3f}, 14, false), {0, 0.55f, 0}, {}, "#F2D0A4"});
    // Four segments make the cone a pyramid. It starts at y 1.1, the top of the 1.1 high walls, so
    // a change in the walls' height has to be repeated here.
    m.parts.push_back({"Roof", Moved(MeshBuilder::Cone(1.25f, 0.8f, 4, 12, false), {0, 0, 0}, {1, 1, 0.85f}, {0, 45, 0}),
                       {0, 1.1f, 0}, {}, "#C0392B"});
    // With a depth of 0.06 around z -0.66 the door reaches from -0.69 to -0.63. The wall's face is
    // at -0.65, so the door stands 0.04 proud of it and its back is buried.
    m.parts.push_back({"Door", MeshBuilder::Box({0.4f, 0.65f, 0.06f}, 6), {0, 0.33f, -0.66f}, {}, "#6E4B2A"});
    m.parts.push_back({"Chimney", MeshBuilder::Box({0.22f, 0.5f, 0.22f}, 5, false), {0.45f, 1.55f, 0.2f}, {}, "#7F8C8D"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Tree", {}};
    m.parts.push_back({"Trunk", MeshBuilder::Cylinder(0.18f, 0.9f, 32, 10, false, false), {0, 0, 0}, {}, "#8B5A2B"});
    // The largest sphere reaches down to 1.25 - 0.6 = 0.65, below the trunk's end at 0.9, which
    // hides the trunk's open top.
    m.parts.push_back({"Leaves", Merge({Moved(MeshBuilder::UVSphere(0.6f, 20, 40), {0, 0, 0}),
                                        Moved(MeshBuilder::UVSphere(0.42f, 16, 32), {0.35f, 0.35f, 0.1f}),
                                        Moved(MeshBuilder::UVSphere(0.4f, 16, 32), {-0.32f, 0.3f, -0.1f})}),
                       {0, 1.25f, 0}, {}, "#2E8B57"});
    // These offsets are from the same point as the leaves, y 1.25, so both parts have to move
    // together. The first apple's centre is about 0.62 from that point against a leaf radius of
    // 0.6, so a little more than half of it shows.
    m.parts.push_back({"Apples", Merge({Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {0.5f, -0.1f, -0.35f}),
                                        Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {-0.45f, 0.05f, -0.38f}),
                                        Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {0.1f, 0.35f, -0.55f})}),
                       {0, 1.25f, 0}, {}, "#E74C3C"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Snowman", {}};
    m.parts.push_back({"Body", Merge({Moved(MeshBuilder::UVSphere(0.55f, 22, 44), {0, 0.55f, 0}),
                                      Moved(MeshBuilder::UVSphere(0.4f, 18, 36), {0, 1.3f, 0})}),
                       {0, 0, 0}, {}, "#F4F8FB"});
    // Same colour as Body, so the two stay separate paint targets but share one material, the one
    // named Body.
    m.parts.push_back({"Head", MeshBuilder::UVSphere(0.28f, 16, 32), {0, 1.85f, 0}, {}, "#F4F8FB"});
    // The -90 degree turn about x swings the cone's tip from +y to -z, towards the camera.
    m.parts.push_back({"Nose", MeshBuilder::Cone(0.06f, 0.3f, 16, 6, false), {0, 1.85f, -0.26f}, {-90, 0, 0}, "#E67E22"});
    m.parts.push_back({"Hat", Merge({MeshBuilder::Cylinder(0.3f, 0.06f, 32, 2),
                                     Moved(MeshBuilder::Cylinder(0.2f, 0.35f, 32, 6), {0, 0.06f, 0})}),
                       {0, 2.05f, 0}, {}, "#2C3E50"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Cake", {}};
    m.parts.push_back({"Base", MeshBuilder::Cylinder(0.85f, 0.5f, 48, 8, false, false), {0, 0, 0}, {}, "#F5CBA7"});
    // A band with a ring on top: the middle of its top is under the upper tier.
    m.parts.push_back({"Icing", MeshBuilder::Lathe({{0.88f, 0}, {0.88f, 0.06f}, {0.88f, 0.12f}, {0.77f, 0.12f},
                                                    {0.66f, 0.12f}, {0.55f, 0.12f}}, 48),
                       {0, 0.5f, 0}, {}, "#F5A3B7"});
    // The tiers stack exactly: the base ends at 0.5, the icing is 0.12 high, so this one starts at
    // 0.62. Its radius of 0.55 equals the inner edge of the icing's ring, which leaves no gap and
    // no hidden strip between them.
    m.parts.push_back({"Top", MeshBuilder::Cylinder(0.55f, 0.4f, 40, 6, false), {0, 0.62f, 0}, {}, "#F5CBA7"});
    m.parts.push_back({"Cherry", MeshBuilder::UVSphere(0.14f, 12, 24), {0, 1.15f, 0}, {}, "#C0392B"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Rocket", {}};
    m.parts.push_back({"Hull", MeshBuilder::Cylinder(0.32f, 1.3f, 40, 16, true, false), {0, 0.3f, 0}, {}, "#ECF0F1"});
    // The hull starts at 0.3 and is 1.3 high, so the nose sits at 1.6 with the same radius of 0.32
    // and closes the hull's open top.
    m.parts.push_back({"Nose", MeshBuilder::Cone(0.32f, 0.55f, 40, 8, false), {0, 1.6f, 0}, {}, "#E74C3C"});
    m.parts.push_back({"Window", MeshBuilder::UVSphere(0.12f, 12, 24), {0, 1.15f, -0.3f}, {}, "#5DADE2"});
    // There is one on each side and one at the back, none at -z, the side of the window. They have
    // the nose's colour and so share the material named Nose.
    m.parts.push_back({"Fins", Merge({Moved(MeshBuilder::Box({0.08f, 0.45f, 0.35f}, 4), {0.38f, 0, 0}),
                                      Moved(MeshBuilder::Box({0.08f, 0.45f, 0.35f}, 4), {-0.38f, 0, 0}),
                                      Moved(MeshBuilder::Box({0.35f, 0.45f, 0.08f}, 4), {0, 0, 0.38f})}),
                       {0, 0.45f, 0}, {}, "#E74C3C"});
    out.push_back(std::move(m));
  }
  {
    // The cap is a dome open underneath and the stem stops at its rim: nothing is buried and
    // nothing faces the floor.
    Model m{"Mushroom", {}};
    // Above 0.62 the stem is under the cap's rim from wherever the game throws: that band is
    // the cap's underside, painted with the cap, or the stem could not be finished.
    std::vector<Vector2> stem = Dense({{0.32f, 0}, {0.27f, 0.5f}}, 10);
    // Added after Dense, so the stretch from 0.5 to 0.62 stays a single step until main subdivides
    // it. It ends at radius 0.26 and height 0.62, the very point where the tube merged into the
    // cap begins. Both ends have to change together or a gap opens.
    stem.push_back({0.26f, 0.62f});
    m.parts.push_back({"Stem", Revolve(stem, 40), {}, {}, "#DDBE8E"});
    std::vector<Vector2> cap = {{0.62f, 0.72f}, {0.7f, 0.8f}, {0.72f, 0.9f}, {0.68f, 1.02f}, {0.58f, 1.14f},
                                {0.44f, 1.23f}, {0.28f, 1.29f}, {0.13f, 1.32f}, {0, 1.33f}};
    m.parts.push_back({"Cap", Merge({Revolve(Dense(cap, 3), 56), Revolve({{0.26f, 0.62f}, {0.25f, 0.72f}}, 40)}), {}, {},
                       "#E74C3C"});
    std::vector<std::shared_ptr<Mesh>> spots;
    for (int i = 0; i < 9; ++i) {
      // The index runs through 2, 4 and 6, so the spots alternate between heights 0.9, 1.14 and
      // 1.29 while the angle advances 40 degrees each time. Being centred on points of the cap's
      // profile they are half sunk into it. Reordering or shortening `cap` moves the spots or runs
      // past its end.
      const Vector2& at = cap[size_t(2 + (i % 3) * 2)];
      spots.push_back(Moved(MeshBuilder::UVSphere(0.09f, 8, 16), OnRing(at.x, at.y, 40.0f * float(i) + 25.0f)));
    }
    spots.push_back(Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {0, 1.33f, 0}));
    m.parts.push_back({"Spots", Merge(spots), {}, {}, "#FFFFFF"});
    out.push_back(std::move(m));
  }
  // The models below are built in the level's own space: every part sits at the origin.
  // Parts meet edge to edge where they can (one profile cut into bands) rather than being
  // pushed into each other, so that nearly every vertex can be reached by a splash.
  auto add = [&out](Model m) { out.push_back(std::move(m)); };
  // Three overlapping ellipsoids around `at`, built anew for each call, so no two levels share a
  // mesh.
  auto cloud = [](const Vector3& at) {
    return Merge({Ellipsoid({0.22f, 0.14f, 0.16f}, 10, 20, at), Ellipsoid({0.16f, 0.11f, 0.13f}, 8, 16, at + Vector3(0.2f, -0.03f, 0)),
                  Ellipsoid({0.15f, 0.1f, 0.12f}, 8, 16, at + Vector3(-0.19f, -0.04f, 0))});
  };
  {
    Model m{"Lighthouse", {}};
    std::vector<std::shared_ptr<Mesh>> white, red;
    // The five bands are cut from one tapering tower, 0.44 wide at the foot and 0.32 at y 1.5. The
    // last row of a band and the first row of the next have the same height and radius: band 0 at
    // k 6 and band 1 at k 0 both give y 0.3. Even bands are white, so white has three and red has
    // two.
    for (int band = 0; band < 5; ++band) {
      std::vector<Vector2> profile;
      for (int k = 0; k <= 6; ++k) {
        float y = 0.3f * (float(band) + float(k) / 6.0f);
        profile.push_back({0.44f - 0.12f * y / 1.5f, y});
      }
      (band % 2 == 0 ? white : red).push_back(Revolve(profile, 48));
    }
    // The roof is painted with the red stripes. It rests at 1.9, where the lamp ends: 1.58 + 0.32.
    red.push_back(Moved(MeshBuilder::Cone(0.3f, 0.36f, 40, 8, false), {0, 1.9f, 0}));
    m.parts.push_back({"Tower", Merge(white), {}, {}, "#F7F9F9"});
    m.parts.push_back({"Stripes", Merge(red), {}, {}, "#E74C3C"});
    // The box low on the front belongs to this paint target too, although it is nowhere near the
    // gallery.
    m.parts.push_back({"Gallery",
                       Merge({Revolve({{0.45f, 1.5f}, {0.45f, 1.54f}, {0.45f, 1.58f}, {0.39f, 1.58f}, {0.33f, 1.58f},
                                       {0.27f, 1.58f}, {0.22f, 1.58f}},
                                      48),
                              Moved(MeshBuilder::Box({0.2f, 0.36f, 0.06f}, 5, false), {0, 0.18f, -0.43f})}),
                       {}, {}, "#34495E"});
    m.parts.push_back({"Lamp", Moved(MeshBuilder::Cylinder(0.22f, 0.32f, 40, 6, false, false), {0, 1.58f, 0}), {}, {},
                       "#F9E79F"});
    add(std::move(m));
  }
  {
    Model m{"Boat", {}};
    // Stretches round shapes into a boat's outline. The hull's last ring and the deck's disc both
    // have radius 0.6 at y 0.4 and take this same scale, which is what makes the deck's edge meet
    // the hull.
    const Vector3 hull(1.7f, 1, 0.75f);
    m.parts.push_back({"Hull",
                       Moved(Revolve(Dense({{0.28f, 0}, {0.42f, 0.06f}, {0.52f, 0.16f}, {0.58f, 0.28f}, {0.6f, 0.4f}}, 4), 64),
                             {0, 0, 0}, hull),
                       {}, {}, "#2E86C1"});
    // The mast in this part starts at 0.75, on the roof of the cabin, which spans 0.575 plus or
    // minus half of 0.35.
    m.parts.push_back({"Deck",
                       Merge({Moved(Disc(0.6f, 64, 6), {0, 0.4f, 0}, hull),
                              Moved(MeshBuilder::Cylinder(0.03f, 0.95f, 12, 14, false), {0, 0.75f, 0})}),
                       {}, {}, "#A04000"});
    m.parts.push_back({"Cabin", Moved(MeshBuilder::Box({0.7f, 0.35f, 0.4f}, 10, false), {0, 0.575f, 0}), {}, {},
                       "#FDFEFE"});
    std::vector<std::shared_ptr<Mesh>> windows;
    for (float x : {-0.2f, 0.0f, 0.2f}) {
      // The cabin's face is at z -0.2; the extra 0.006 keeps the window in front of it, as two
      // surfaces in one plane would flicker. It starts at its right edge and runs towards -x so
      // that it faces the front.
      windows.push_back(Quad({x + 0.06f, 0.52f, -0.206f}, {-0.12f, 0, 0}, {0, 0.12f, 0}, 3, 3));
      windows.push_back(Quad({x - 0.06f, 0.52f, 0.206f}, {0.12f, 0, 0}, {0, 0.12f, 0}, 3, 3));
    }
    m.parts.push_back({"Windows", Merge(windows), {}, {}, "#48C9B0"});
    m.parts.push_back({"Sail", Moved(MeshBuilder::Cone(0.34f, 0.8f, 40, 10, false), {-0.37f, 0.86f, 0}, {1, 1, 0.08f}),
                       {}, {}, "#F1C40F"});
    add(std::move(m));
  }
  {
    Model m{"Robot", {}};
    // The arms are open tubes, so the spheres at the shoulders and hands cover their ends.
    m.parts.push_back({"Limbs",
                       Merge({Moved(MeshBuilder::Cylinder(0.11f, 0.45f, 24, 8, false, false), {-0.18f, 0, 0}),
                              Moved(MeshBuilder::Cylinder(0.11f, 0.45f, 24, 8, false, false), {0.18f, 0, 0}),
                              Rod({-0.49f, 1.18f, 0}, {-0.56f, 0.66f, 0}, 0.08f, 20, 8),
                              Rod({0.49f, 1.18f, 0}, {0.56f, 0.66f, 0}, 0.08f, 20, 8),
                              Moved(MeshBuilder::UVSphere(0.1f, 10, 20), {-0.49f, 1.18f, 0}),
                              Moved(MeshBuilder::UVSphere(0.1f, 10, 20), {0.49f, 1.18f, 0}),
                              Moved(MeshBuilder::UVSphere(0.11f, 10, 20), {-0.56f, 0.62f, 0}),
                              Moved(MeshBuilder::UVSphere(0.11f, 10, 20), {0.56f, 0.62f, 0}),
                              Moved(MeshBuilder::Cylinder(0.1f, 0.09f, 24, 3, false, false), {0, 1.25f, 0})}),
                       {}, {}, "#566573"});
    // The heights form a chain: the legs end at 0.45, the chest spans 0.45 to 1.25, the neck 1.25
    // to 1.34 and the head 1.34 to 1.74, where the antenna starts. Changing one height means
    // shifting all that stands above it.
    m.parts.push_back({"Body",
                       Merge({Moved(MeshBuilder::Box({0.8f, 0.8f, 0.5f}, 12, false), {0, 0.85f, 0}),
                              Moved(MeshBuilder::Box({0.5f, 0.4f, 0.42f}, 10, false), {0, 1.54f, 0})}),
                       {}, {}, "#5DADE2"});
    m.parts.push_back({"Eyes",
                       Merge({Moved(MeshBuilder::UVSphere(0.07f, 10, 20), {-0.12f, 1.58f, -0.21f}),
                              Moved(MeshBuilder::UVSphere(0.07f, 10, 20), {0.12f, 1.58f, -0.21f})}),
                       {}, {}, "#F4D03F"});
    m.parts.push_back({"Antenna",
                       Merge({Rod({0, 1.74f, 0}, {0, 1.96f, 0}, 0.02f, 10, 6),
                              Moved(MeshBuilder::UVSphere(0.06f, 8, 16), {0, 1.98f, 0})}),
                       {}, {}, "#E74C3C"});
    add(std::move(m));
  }
  {
    Model m{"Duck", {}};
    // The arc begins at -40 degrees, which leaves the round body open underneath. Its lowest ring
    // lies 0.55 * sin 40 * 0.75 = 0.265 below the centre, so lifting it by 0.265 sets it on y 0. A
    // change of radius, angle or y scale needs a new lift.
    auto body = Moved(Revolve(Dense(Arc(0, 0, 0.55f, -40, 90, 13), 2), 56), {0, 0.265f, 0}, {1.35f, 0.75f, 1});
    auto tail = Moved(MeshBuilder::Cone(0.14f, 0.3f, 24, 6, false), {0.66f, 0.42f, 0}, {1, 1, 0.7f}, {0, 0, -55});
    Vector3 head(-0.5f, 0.86f, 0);
    m.parts.push_back({"Body", Merge({body, tail, Moved(MeshBuilder::UVSphere(0.28f, 18, 36), head)}), {}, {},
                       "#F4D03F"});
    // The quarter turn about z swings the cone's tip from +y to -x, the side of the body on which
    // the head sits.
    m.parts.push_back({"Beak", Moved(MeshBuilder::Cone(0.1f, 0.24f, 24, 6, false), head + Vector3(-0.24f, -0.03f, 0),
                                     {1, 1, 0.6f}, {0, 0, 90}),
                       {}, {}, "#E67E22"});
    m.parts.push_back({"Eyes",
                       Merge({Moved(MeshBuilder::UVSphere(0.045f, 8, 16), head + glm::normalize(Vector3(-0.55f, 0.4f, -0.72f)) * 0.27f),
                              Moved(MeshBuilder::UVSphere(0.045f, 8, 16), head + glm::normalize(Vector3(-0.55f, 0.4f, 0.72f)) * 0.27f)}),
                       {}, {}, "#17202A"});
    m.parts.push_back({"Wings",
                       Merge({Ellipsoid({0.34f, 0.16f, 0.07f}, 12, 24, {0.12f, 0.46f, -0.5f}, {0, 0, -12}),
                              Ellipsoid({0.34f, 0.16f, 0.07f}, 12, 24, {0.12f, 0.46f, 0.5f}, {0, 0, -12})}),
                       {}, {}, "#FDFEFE"});
    add(std::move(m));
  }
  {
    Model m{"Castle", {}};
    std::vector<std::shared_ptr<Mesh>> keep{Moved(MeshBuilder::Box({1.0f, 0.8f, 0.8f}, 14, false), {0, 0.4f, 0})};
    for (int i = 0; i < 4; ++i) {
      // The battlements stand at -0.42, -0.14, 0.14 and 0.42. They are 0.12 high around y 0.86 and
      // so rest on the keep's top at 0.8.
      float t = -0.42f + 0.28f * float(i);
      keep.push_back(Moved(MeshBuilder::Box({0.12f, 0.12f, 0.1f}, 2, false), {t, 0.86f, -0.35f}));
      keep.push_back(Moved(MeshBuilder::Box({0.12f, 0.12f, 0.1f}, 2, false), {t, 0.86f, 0.35f}));
    }
    std::vector<std::shared_ptr<Mesh>> towers, roofs;
    for (float x : {-0.62f, 0.62f})
      for (float z : {-0.52f, 0.52f}) {
        // Each tower and its roof share x and z, and the roof starts at the tower's height of
        // 1.15. Its radius is 0.06 larger, which makes the eaves and hides the tower's open top.
        towers.push_back(Moved(MeshBuilder::Cylinder(0.2f, 1.15f, 28, 12, false, false), {x, 0, z}));
        roofs.push_back(Moved(MeshBuilder::Cone(0.26f, 0.45f, 28, 8, false), {x, 1.15f, z}));
      }
    m.parts.push_back({"Keep", Merge(keep), {}, {}, "#E5C99F"});
    m.parts.push_back({"Towers", Merge(towers), {}, {}, "#5D4E7A"});
    m.parts.push_back({"Roofs", Merge(roofs), {}, {}, "#2E86C1"});
    m.parts.push_back({"Door", Moved(MeshBuilder::Box({0.3f, 0.45f, 0.04f}, 5, false), {0, 0.225f, -0.42f}), {}, {},
                       "#6E2C00"});
    add(std::move(m));
  }
  {
    Model m{"Windmill", {}};
    m.parts.push_back({"Tower", Revolve(Dense({{0.5f, 0}, {0.32f, 1.4f}}, 14), 40), {}, {}, "#FDEBD0"});
    m.parts.push_back({"Cap", Revolve(Arc(0, 1.4f, 0.36f, 0, 90, 10), 40), {}, {}, "#C0392B"});
    const Vector3 hub(0, 1.3f, -0.46f);
    // The axle runs from the hub back to z -0.3. The tower's radius at that height is about 0.33,
    // so the open end is inside the wall.
    std::vector<std::shared_ptr<Mesh>> sails{Moved(MeshBuilder::UVSphere(0.08f, 8, 16), hub),
                                             Rod(hub, {0, 1.3f, -0.3f}, 0.03f, 10, 3)};
    for (int i = 0; i < 4; ++i) {
      // The angles 45, 135, 225 and 315 make an X. The blade's long side is along y, which already
      // points to 90 degrees, hence the turn by a - 90. Centred 0.45 out and 0.72 long, it spans
      // 0.09 to 0.81 from the hub, just clear of the hub's 0.08 radius.
      float a = 45.0f + 90.0f * float(i);
      Vector3 along(std::cos(Radians(a)), std::sin(Radians(a)), 0);
      sails.push_back(Moved(MeshBuilder::Box({0.16f, 0.72f, 0.03f}, 6), hub + along * 0.45f, {1, 1, 1}, {0, 0, a - 90}));
    }
    m.parts.push_back({"Sails", Merge(sails), {}, {}, "#6E4B2A"});
    m.parts.push_back({"Door", Moved(MeshBuilder::Box({0.24f, 0.4f, 0.08f}, 5, false), {0, 0.2f, -0.48f}), {}, {},
                       "#2E86C1"});
    // The cloud's place is baked into its mesh, as a decor node has no position of its own. Decor
    // is neither subdivided nor counted in the level's look.
    m.decor.push_back({"Cloud", cloud({0.95f, 1.95f, 0.3f}), {0.25f, 0, 0}, 3});
    add(std::move(m));
  }
  {
    Model m{"IceCream", {}};
    m.parts.push_back({"Cone", Revolve(Dense({{0.02f, 0}, {0.34f, 1.0f}}, 12), 40), {}, {}, "#E59866"});
    // The profiles are one outline cut into bands: the cone ends at (0.34, 1.0) where this one
    // starts, and this ends at (0.3, 1.43) where the top scoop starts. Shared points have to be
    // edited in both places.
    m.parts.push_back({"Scoop",
                       Revolve(Dense({{0.34f, 1.0f}, {0.38f, 1.02f}, {0.42f, 1.1f}, {0.43f, 1.2f}, {0.41f, 1.3f},
                                      {0.36f, 1.38f}, {0.3f, 1.43f}},
                                     2),
                               48),
                       {}, {}, "#F8C8DC"});
    m.parts.push_back({"TopScoop",
                       Revolve(Dense({{0.3f, 1.43f}, {0.34f, 1.47f}, {0.36f, 1.55f}, {0.35f, 1.65f}, {0.3f, 1.74f},
                                      {0.2f, 1.81f}, {0.1f, 1.84f}, {0, 1.85f}},
                                     2),
                               48),
                       {}, {}, "#A9DFBF"});
    m.parts.push_back({"Cherry", Moved(MeshBuilder::UVSphere(0.09f, 10, 20), {0, 1.9f, 0}), {}, {}, "#C0392B"});
    add(std::move(m));
  }
  {
    Model m{"Cupcake", {}};
    // Varies the radius by 3.5 percent in 16 folds. With the 64 segments used below there are four
    // per fold, enough to catch crest and trough; with 16 every sample would land on a crest and
    // the folds would vanish.
    auto pleats = [](float a) { return 1.0f + 0.035f * std::cos(16 * a); };
    m.parts.push_back({"Wrapper", Revolve(Dense({{0.36f, 0}, {0.46f, 0.5f}}, 8), 64, 0, 360, pleats), {}, {}, "#5DADE2"});
    std::vector<Vector2> frosting = {{0.48f, 0.5f}, {0.54f, 0.56f}, {0.55f, 0.62f}, {0.5f, 0.68f}, {0.44f, 0.72f},
                                     {0.46f, 0.78f}, {0.45f, 0.85f}, {0.38f, 0.9f}, {0.32f, 0.93f}, {0.33f, 0.98f},
                                     {0.3f, 1.05f}, {0.22f, 1.1f}, {0.14f, 1.16f}, {0.1f, 1.22f}, {0.05f, 1.28f},
                                     {0, 1.3f}};
    m.parts.push_back({"Frosting", Revolve(Dense(frosting, 2), 56), {}, {}, "#F8C8DC"});
    m.parts.push_back({"Cherry", Moved(MeshBuilder::UVSphere(0.1f, 10, 20), {0, 1.37f, 0}), {}, {}, "#C0392B"});
    std::vector<std::shared_ptr<Mesh>> sprinkles;
    for (int i = 0; i < 12; ++i) {
      // Indices 2, 5 and 8 put the sprinkles at heights 0.62, 0.78 and 0.93 in turn, each half
      // sunk into the frosting. They depend on the order of the points in `frosting`.
      const Vector2& at = frosting[size_t(2 + (i % 3) * 3)];
      sprinkles.push_back(Moved(MeshBuilder::UVSphere(0.035f, 6, 12), OnRing(at.x, at.y, 30.0f * float(i) + 11.0f)));
    }
    m.parts.push_back({"Sprinkles", Merge(sprinkles), {}, {}, "#F4D03F"});
    add(std::move(m));
  }
  {
    Model m{"Teapot", {}};
    // The body is left open between y 0.35 and 0.5, and the band below fills exactly that gap from
    // (0.6, 0.35) to (0.595, 0.5). The handle is a ring stood upright by the 90 degree turn about
    // x.
    m.parts.push_back({"Body",
                       Merge({Revolve(Dense({{0.3f, 0}, {0.45f, 0.08f}, {0.55f, 0.2f}, {0.6f, 0.35f}}, 3), 56),
                              Revolve(Dense({{0.595f, 0.5f}, {0.55f, 0.62f}, {0.45f, 0.72f}, {0.3f, 0.8f}, {0.26f, 0.82f}}, 3), 56),
                              Moved(MeshBuilder::Cone(0.11f, 0.6f, 24, 10, false), {-0.57f, 0.3f, 0}, {1, 1, 1}, {0, 0, 42}),
                              Moved(Torus(0.2f, 0.045f, 40, 12), {0.78f, 0.45f, 0}, {1, 1, 1}, {90, 0, 0})}),
                       {}, {}, "#48C9B0"});
    m.parts.push_back({"Band", Revolve(Dense({{0.6f, 0.35f}, {0.595f, 0.5f}}, 5), 56), {}, {}, "#F4D03F"});
    m.parts.push_back({"Lid",
                       Merge({Revolve(Dense({{0.26f, 0.82f}, {0.26f, 0.85f}, {0.2f, 0.9f}, {0.1f, 0.94f}, {0, 0.95f}}, 2), 48),
                              Moved(MeshBuilder::UVSphere(0.07f, 8, 16), {0, 1.0f, 0})}),
                       {}, {}, "#FDFEFE"});
    add(std::move(m));
  }
  {
    Model m{"Penguin", {}};
    m.parts.push_back({"Body",
                       Merge({Revolve(Dense({{0.33f, 0.05f}, {0.42f, 0.15f}, {0.48f, 0.35f}, {0.48f, 0.6f}, {0.43f, 0.85f},
                                             {0.34f, 1.05f}, {0.22f, 1.2f}, {0.1f, 1.27f}, {0, 1.29f}},
                                            2),
                                      48),
                              Ellipsoid({0.07f, 0.36f, 0.18f}, 10, 20, {-0.47f, 0.62f, 0}, {0, 0, -10}),
                              Ellipsoid({0.07f, 0.36f, 0.18f}, 10, 20, {0.47f, 0.62f, 0}, {0, 0, 10})}),
                       {}, {}, "#2C3E50"});
    m.parts.push_back({"Belly",
                       Merge({Ellipsoid({0.32f, 0.4f, 0.1f}, 14, 28, {0, 0.52f, -0.42f}),
                              Ellipsoid({0.2f, 0.15f, 0.07f}, 10, 20, {0, 1.02f, -0.3f}, {-20, 0, 0})}),
                       {}, {}, "#FDFEFE"});
    // Same colour as the belly, so these two targets share the material named Belly.
    m.parts.push_back({"Eyes",
                       Merge({Moved(MeshBuilder::UVSphere(0.04f, 8, 16), {-0.08f, 1.06f, -0.34f}),
                              Moved(MeshBuilder::UVSphere(0.04f, 8, 16), {0.08f, 1.06f, -0.34f})}),
                       {}, {}, "#FDFEFE"});
    // The arc covers only the upper quarter turn, giving a dome open at the floor, which is then
    // flattened to 0.35 and lengthened 1.4 times along z.
    auto foot = [](float x) {
      return Moved(Revolve(Arc(0, 0, 0.12f, 0, 90, 6), 24), {x, 0, -0.3f}, {1, 0.35f, 1.4f});
    };
    // The cone at y 0.95, pointing to the front, is part of this target: painting the feet and
    // painting it count as one part.
    m.parts.push_back({"Feet",
                       Merge({foot(-0.15f), foot(0.15f),
                              Moved(MeshBuilder::Cone(0.06f, 0.16f, 16, 4, false), {0, 0.95f, -0.33f}, {1, 1, 1}, {-90, 0, 0})}),
                       {}, {}, "#F39C12"});
    add(std::move(m));
  }
  {
    Model m{"Cactus", {}};
    m.parts.push_back({"Pot",
                       Revolve(Dense({{0.3f, 0}, {0.33f, 0.15f}, {0.36f, 0.3f}, {0.38f, 0.38f}, {0.42f, 0.42f},
                                      {0.42f, 0.5f}, {0.38f, 0.5f}, {0.38f, 0.48f}},
                                     2),
                               48),
                       {}, {}, "#D35400"});
    // A ring and not a full disc, since the cactus stands in the middle. With its ribs the cactus
    // is 0.158 to 0.182 wide, so the inner edge at 0.16 is about at its skin. The outer edge meets
    // the end of the pot's profile at radius 0.38 and height 0.48.
    m.parts.push_back({"Soil", Moved(Revolve(Dense({{0.38f, 0}, {0.16f, 0}}, 4), 48), {0, 0.48f, 0}), {}, {},
                       "#6E2C00"});
    auto ribs = [](float a) { return 1.0f + 0.07f * std::cos(10 * a); };
    std::vector<std::shared_ptr<Mesh>> green{
        Revolve(Join(Dense({{0.17f, 0.45f}, {0.17f, 1.35f}}, 12), Arc(0, 1.35f, 0.17f, 0, 90, 6)), 50, 0, 360, ribs)};
    // Each arm is a level tube, a sphere at the bend, a rising tube and a sphere on the tip; the
    // spheres cover the tubes' open ends. The arm at +x leaves the trunk at 0.95 and the other at
    // 0.8.
    for (float side : {-1.0f, 1.0f}) {
      float y0 = side > 0 ? 0.95f : 0.8f, x1 = 0.42f * side;
      green.push_back(Rod({0.12f * side, y0, 0}, {x1, y0, 0}, 0.09f, 20, 5));
      green.push_back(Moved(MeshBuilder::UVSphere(0.09f, 10, 20), {x1, y0, 0}));
      green.push_back(Rod({x1, y0, 0}, {x1, y0 + 0.3f, 0}, 0.09f, 20, 5));
      green.push_back(Moved(MeshBuilder::UVSphere(0.09f, 10, 20), {x1, y0 + 0.3f, 0}));
    }
    m.parts.push_back({"Cactus", Merge(green), {}, {}, "#27AE60"});
    std::vector<std::shared_ptr<Mesh>> flower{Moved(MeshBuilder::UVSphere(0.05f, 6, 12), {0, 1.56f, 0})};
    for (int i = 0; i < 5; ++i) flower.push_back(Moved(MeshBuilder::UVSphere(0.05f, 6, 12), OnRing(0.07f, 1.53f, 72.0f * float(i))));
    m.parts.push_back({"Flower", Merge(flower), {}, {}, "#FF69B4"});
    add(std::move(m));
  }
  {
    Model m{"Balloon", {}};
    auto envelope = Dense({{0.14f, 0.95f}, {0.25f, 1.02f}, {0.38f, 1.12f}, {0.52f, 1.25f}, {0.62f, 1.4f}, {0.68f, 1.56f},
                           {0.69f, 1.72f}, {0.65f, 1.88f}, {0.56f, 2.02f}, {0.43f, 2.13f}, {0.28f, 2.2f}, {0.14f, 2.24f},
                           {0, 2.25f}},
                          2);
    std::vector<std::shared_ptr<Mesh>> red, yellow;
    // Twelve slices of 30 degrees, each in 6 segments of 5 degrees, even ones red and odd ones
    // yellow. The end angle of a slice is the start angle of the next, so the seams meet. The
    // slice count has to stay even, or two of one colour would touch at the join.
    for (int g = 0; g < 12; ++g) (g % 2 == 0 ? red : yellow).push_back(Revolve(envelope, 6, 30.0f * float(g), 30.0f * float(g + 1)));
    m.parts.push_back({"Red", Merge(red), {}, {}, "#E74C3C"});
    m.parts.push_back({"Yellow", Merge(yellow), {}, {}, "#F4D03F"});
    std::vector<std::shared_ptr<Mesh>> basket{Moved(MeshBuilder::Box({0.34f, 0.26f, 0.34f}, 8, false), {0, 0.13f, 0})};
    // The ropes rise from the basket's rim at 0.26 to corners at 0.1 by 0.1. That is 0.141 from
    // the axis, matching the envelope's mouth of 0.14, and the end at 0.97 is just above the
    // mouth's 0.95.
    for (float x : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) basket.push_back(Rod({0.15f * x, 0.26f, 0.15f * z}, {0.1f * x, 0.97f, 0.1f * z}, 0.012f, 8, 8));
    m.parts.push_back({"Basket", Merge(basket), {}, {}, "#6E4B2A"});
    m.decor.push_back({"Cloud", cloud({-1.0f, 1.6f, 0.4f}), {0.3f, 0, 0}, 3.5f});
    add(std::move(m));
  }
  {
    Model m{"Car", {}};
    // The body's top is a frame around the cabin: nothing is left under it.
    std::vector<std::shared_ptr<Mesh>> body{Moved(BoxSides({1.6f, 0.36f, 0.8f}, 16, 4), {0, 0.38f, 0}),
                                            Quad({-0.8f, 0.56f, 0.4f}, {0.3f, 0, 0}, {0, 0, -0.8f}, 3, 8),
                                            Quad({0.5f, 0.56f, 0.4f}, {0.3f, 0, 0}, {0, 0, -0.8f}, 3, 8),
                                            Quad({-0.5f, 0.56f, 0.4f}, {1.0f, 0, 0}, {0, 0, -0.04f}, 10, 1),
                                            Quad({-0.5f, 0.56f, -0.36f}, {1.0f, 0, 0}, {0, 0, -0.04f}, 10, 1)};
    // The cabin's walls span y 0.56 to 0.9, standing on the frame and carrying the roof. Their 1.0
    // by 0.72 footprint is the size of the hole the frame leaves, x to 0.5 and z to 0.36 on either
    // side, so both have to change together.
    body.push_back(Merge({Moved(BoxSides({1.0f, 0.34f, 0.72f}, 10, 4), {0, 0.73f, 0}),
                          Quad({-0.5f, 0.9f, 0.36f}, {1.0f, 0, 0}, {0, 0, -0.72f}, 10, 7)}));
    m.parts.push_back({"Body", Merge(body), {}, {}, "#E74C3C"});
    std::vector<std::shared_ptr<Mesh>> windows;
    for (float x : {-0.25f, 0.25f}) {
      windows.push_back(Quad({x + 0.18f, 0.63f, -0.364f}, {-0.36f, 0, 0}, {0, 0.2f, 0}, 4, 2));
      windows.push_back(Quad({x - 0.18f, 0.63f, 0.364f}, {0.36f, 0, 0}, {0, 0.2f, 0}, 4, 2));
    }
    windows.push_back(Quad({-0.504f, 0.63f, -0.3f}, {0, 0, 0.6f}, {0, 0.2f, 0}, 6, 2));
    windows.push_back(Quad({0.504f, 0.63f, 0.3f}, {0, 0, -0.6f}, {0, 0.2f, 0}, 6, 2));
    m.parts.push_back({"Windows", Merge(windows), {}, {}, "#5DADE2"});
    std::vector<std::shared_ptr<Mesh>> wheels, hubs;
    for (float x : {-0.5f, 0.5f})
      for (float side : {-1.0f, 1.0f}) {
        // Turning by 90 * side about x makes the cylinder grow outwards on both sides, from the
        // body's face at 0.4 to 0.54, where the hubs are. The cap against the body is left out and
        // the outer one kept. The centre height equals the radius, 0.19, so the wheel touches y 0.
        wheels.push_back(Moved(MeshBuilder::Cylinder(0.19f, 0.14f, 28, 3, false, true), {x, 0.19f, 0.4f * side}, {1, 1, 1},
                               {90 * side, 0, 0}));
        hubs.push_back(Ellipsoid({0.07f, 0.07f, 0.025f}, 8, 16, {x, 0.19f, 0.54f * side}));
      }
    m.parts.push_back({"Wheels", Merge(wheels), {}, {}, "#273746"});
    m.parts.push_back({"Hubs", Merge(hubs), {}, {}, "#FDFEFE"});
    m.parts.push_back({"Lights",
                       Merge({Moved(MeshBuilder::UVSphere(0.06f, 8, 16), {-0.8f, 0.44f, -0.26f}),
                              Moved(MeshBuilder::UVSphere(0.06f, 8, 16), {-0.8f, 0.44f, 0.26f})}),
                       {}, {}, "#F9E79F"});
    add(std::move(m));
  }
  {
    Model m{"Flower", {}};
    m.parts.push_back({"Pot",
                       Revolve(Dense({{0.24f, 0}, {0.3f, 0.35f}, {0.34f, 0.4f}, {0.34f, 0.46f}, {0.29f, 0.46f}, {0.29f, 0.43f}}, 3),
                               48),
                       {}, {}, "#A569BD"});
    const Vector3 head(0, 1.5f, 0);
    const Vector3 tilt(-15, 0, 0);
    std::vector<std::shared_ptr<Mesh>> petals;
    for (int i = 0; i < 12; ++i) {
      float a = 30.0f * float(i);
      Vector3 along(std::cos(Radians(a)), std::sin(Radians(a)), 0);
      // Two steps on purpose of the result: the petal is first set around the origin, 0.27 out,
      // and only then tilted and moved to the head. That tilts the flower as a whole about its
      // centre. The centre disc in the Soil part goes through the same tilt and has to keep doing
      // so.
      auto petal = Ellipsoid({0.08f, 0.2f, 0.03f}, 8, 16, along * 0.27f, {0, 0, a - 90});
      petals.push_back(Moved(petal, head, {1, 1, 1}, tilt));
    }
    m.parts.push_back({"Soil",
                       Merge({Moved(Disc(0.29f, 48, 6), {0, 0.43f, 0}),
                              Moved(Ellipsoid({0.2f, 0.2f, 0.07f}, 12, 24, {0, 0, -0.02f}), head, {1, 1, 1}, tilt)}),
                       {}, {}, "#6E2C00"});
    m.parts.push_back({"Stem",
                       Merge({Rod({0, 0.42f, 0}, {0, 1.47f, 0.01f}, 0.035f, 12, 16),
                              Ellipsoid({0.22f, 0.05f, 0.1f}, 10, 20, {-0.19f, 0.86f, 0}, {0, 0, -30}),
                              Ellipsoid({0.22f, 0.05f, 0.1f}, 10, 20, {0.19f, 1.0f, 0}, {0, 0, 30})}),
                       {}, {}, "#27AE60"});
    m.parts.push_back({"Petals", Merge(petals), {}, {}, "#F4D03F"});
    add(std::move(m));
  }
  {
    Model m{"Ufo", {}};
    m.parts.push_back({"Saucer",
                       // The belly is steep: a shallow one is seen edge-on from where the balls
                       // come, and a round ball touches its outer part before it gets under it.
                       Merge({Revolve(Dense({{0.5f, 0.1f}, {0.64f, 0.24f}, {0.78f, 0.37f}, {0.92f, 0.5f}}, 3), 64),
                              Revolve(Dense({{0.9f, 0.58f}, {0.75f, 0.63f}, {0.55f, 0.67f}, {0.38f, 0.69f}}, 3), 64)}),
                       {}, {}, "#48C9B0"});
    // Closes the gap between the saucer's two surfaces, from (0.92, 0.5) on the lower to (0.9,
    // 0.58) on the upper.
    m.parts.push_back({"Rim", Revolve(Dense({{0.92f, 0.5f}, {0.95f, 0.54f}, {0.9f, 0.58f}}, 2), 64), {}, {}, "#8E44AD"});
    // The dome's foot has radius 0.4 at y 0.69 and overlaps the saucer's inner edge at 0.38, so no
    // gap shows around it.
    m.parts.push_back({"Dome", Revolve(Arc(0, 0.69f, 0.4f, 0, 90, 12), 48), {}, {}, "#AED6F1"});
    // The values are positional: place, slide, seconds, rainbow, colour change delay. At y 1.65 it
    // passes well above the dome, whose top is 0.69 + 0.4 = 1.09.
    m.orbs.push_back({"Pickup", {0, 1.65f, 0}, {0.5f, 0, 0}, 2.5f, false, 1.2f});
    add(std::move(m));
  }
  {
    Model m{"Gift", {}};
    m.parts.push_back({"Box", Moved(MeshBuilder::Box({0.9f, 0.7f, 0.9f}, 14, false), {0, 0.35f, 0}), {}, {}, "#E74C3C"});
    // Half the ribbon's width, then the distances of its side and top strips. The box ends at 0.45
    // and 0.7, so the strips float 0.008 in front of it and are not hidden by its faces.
    const float w = 0.08f, e = 0.458f, top = 0.708f;
    std::vector<std::shared_ptr<Mesh>> ribbon{
        Quad({-0.45f, top, w}, {0.9f, 0, 0}, {0, 0, -2 * w}, 14, 2), Quad({-w, top, 0.45f}, {2 * w, 0, 0}, {0, 0, -0.9f}, 2, 14),
        Quad({e, 0, w}, {0, 0, -2 * w}, {0, 0.7f, 0}, 2, 10), Quad({-e, 0, -w}, {0, 0, 2 * w}, {0, 0.7f, 0}, 2, 10),
        Quad({w, 0, -e}, {-2 * w, 0, 0}, {0, 0.7f, 0}, 2, 10), Quad({-w, 0, e}, {2 * w, 0, 0}, {0, 0.7f, 0}, 2, 10),
        Ellipsoid({0.17f, 0.09f, 0.07f}, 10, 20, {-0.13f, 0.79f, 0}, {0, 0, -30}),
        Ellipsoid({0.17f, 0.09f, 0.07f}, 10, 20, {0.13f, 0.79f, 0}, {0, 0, 30}),
        Moved(MeshBuilder::UVSphere(0.06f, 8, 16), {0, 0.75f, 0})};
    m.parts.push_back({"Ribbon", Merge(ribbon), {}, {}, "#F4D03F"});
    std::vector<std::shared_ptr<Mesh>> dots;
    for (int face = 0; face < 4; ++face)
      for (float u : {-0.27f, 0.27f})
        for (float v : {0.2f, 0.5f}) {
          // Each dot is placed on the front face and turned about y by 0, 90, 180 or 270 degrees,
          // which works because the box is square. The same turn on the ellipsoid keeps its thin
          // axis pointing out of the face. At 0.27 sideways the dots stay clear of the ribbon.
          float yaw = 90.0f * float(face);
          Vector3 at = EulerToQuaternion({0, yaw, 0}) * Vector3(u, v, -0.45f);
          dots.push_back(Ellipsoid({0.06f, 0.06f, 0.02f}, 6, 12, at, {0, yaw, 0}));
        }
    m.parts.push_back({"Dots", Merge(dots), {}, {}, "#FDFEFE"});
    m.orbs.push_back({"Pickup", {0, 1.4f, 0}, {0.4f, 0, 0}, 2, false, 1.5f});
    add(std::move(m));
  }
  {
    Model m{"Trophy", {}};
    m.parts.push_back({"Base", Moved(MeshBuilder::Box({0.6f, 0.28f, 0.6f}, 10, false), {0, 0.14f, 0}), {}, {}, "#6E2C00"});
    m.parts.push_back({"Plaque", Quad({0.18f, 0.07f, -0.304f}, {-0.36f, 0, 0}, {0, 0.14f, 0}, 8, 3), {}, {}, "#D5D8DC"});
    // The outline climbs the outside to the lip at 1.2, crosses it and dips to 1.12 at the axis.
    // The cup is thus a shallow bowl on top, with no deep inside that a ball could not reach.
    m.parts.push_back({"Cup",
                       Merge({Revolve(Dense({{0.18f, 0.28f}, {0.16f, 0.32f}, {0.09f, 0.36f}, {0.07f, 0.42f}, {0.07f, 0.5f},
                                             {0.09f, 0.56f}, {0.16f, 0.6f}, {0.25f, 0.68f}, {0.33f, 0.8f}, {0.38f, 0.95f},
                                             {0.4f, 1.1f}, {0.41f, 1.2f}, {0.37f, 1.2f}, {0.35f, 1.17f}, {0.25f, 1.14f},
                                             {0.12f, 1.13f}, {0, 1.12f}},
                                            2),
                                      56),
                              Moved(Torus(0.14f, 0.035f, 32, 10), {-0.5f, 0.95f, 0}, {1, 1, 1}, {90, 0, 0}),
                              Moved(Torus(0.14f, 0.035f, 32, 10), {0.5f, 0.95f, 0}, {1, 1, 1}, {90, 0, 0})}),
                       {}, {}, "#F1C40F"});
    auto star = [](float a) { return int(std::lround(a / Radians(36))) % 2 == 0 ? 1.0f : 0.45f; };
    // The disc faces up, and the -90 degree turn about x makes it face -z, just in front of the
    // cup.
    m.parts.push_back({"Star", Moved(Disc(0.13f, 10, 4, star, 90, 450), {0, 0.93f, -0.395f}, {1, 1, 1}, {-90, 0, 0}),
                       {}, {}, "#E74C3C"});
    add(std::move(m));
  }
  {
    Model m{"Pumpkin", {}};
    auto lobes = [](float a) { return 1.0f + 0.05f * std::cos(10 * a); };
    m.parts.push_back({"Body",
                       Revolve(Dense({{0.3f, 0.02f}, {0.45f, 0.08f}, {0.58f, 0.2f}, {0.64f, 0.38f}, {0.62f, 0.55f},
                                      {0.52f, 0.7f}, {0.35f, 0.8f}, {0.18f, 0.82f}, {0.07f, 0.8f}},
                                     2),
                               80, 0, 360, lobes),
                       {}, {}, "#E67E22"});
    m.parts.push_back({"Stem",
                       Merge({Moved(MeshBuilder::Cylinder(0.065f, 0.24f, 16, 6, false, true), {0, 0.76f, 0}, {1, 1, 1}, {0, 0, -10}),
                              Ellipsoid({0.18f, 0.03f, 0.1f}, 10, 20, {0.2f, 0.84f, 0.02f}, {0, 0, -15})}),
                       {}, {}, "#1E8449"});
    // The face follows the round front: each flat piece is turned to the outward direction there
    // and half sunk into the skin.
    auto onFront = [](const Vector3& radii, float x, float y, float r) {
      // Finds the turn that brings the front point (0, y, -r) to the wanted x. For x 0.2 and r
      // 0.62 it is about 18.8 degrees, landing at z -0.587. x must not exceed r in size, or asin
      // gives NaN.
      float yaw = std::asin(x / r) * 180.0f / kPi;
      Vector3 at = EulerToQuaternion({0, -yaw, 0}) * Vector3(0, y, -r);
      return Ellipsoid(radii, 8, 16, at, {0, -yaw, 0});
    };
    m.parts.push_back({"Face",
                       Merge({onFront({0.08f, 0.07f, 0.04f}, -0.2f, 0.5f, 0.62f), onFront({0.08f, 0.07f, 0.04f}, 0.2f, 0.5f, 0.62f),
                              onFront({0.22f, 0.06f, 0.04f}, 0, 0.3f, 0.62f)}),
                       {}, {}, "#17202A"});
    m.orbs.push_back({"RainbowPickup", {0, 1.5f, 0}, {0.4f, 0, 0}, 3, true, 0.4f});
    add(std::move(m));
  }
  {
    Model m{"Lamp", {}};
    m.parts.push_back({"Base",
                       Revolve(Dense({{0.42f, 0}, {0.42f, 0.05f}, {0.36f, 0.1f}, {0.24f, 0.13f}, {0.12f, 0.15f}, {0.05f, 0.16f}}, 3),
                               48),
                       {}, {}, "#34495E"});
    // Above 0.8 the stem is behind the shade's rim from wherever the game throws: that end of
    // it is the shade's socket, painted with the shade, or the stem could not be finished.
    m.parts.push_back({"Stem",
                       Merge({Rod({0, 0.15f, 0}, {0, 0.8f, 0}, 0.045f, 16, 13),
                              Moved(MeshBuilder::UVSphere(0.09f, 10, 20), {0, 0.6f, 0})}),
                       {}, {}, "#D4AC0D"});
    // The short tube continues the stem from 0.8 at the same radius of 0.045, so the two colours
    // meet without a step.
    m.parts.push_back({"Shade",
                       Merge({Revolve(Dense({{0.55f, 1.0f}, {0.45f, 1.3f}, {0.32f, 1.6f}, {0.2f, 1.6f}, {0.08f, 1.6f}}, 4), 56),
                              Rod({0, 0.8f, 0}, {0, 0.99f, 0}, 0.045f, 16, 4)}),
                       {}, {}, "#F5B7B1"});
    // Ends at (0.55, 1.0), the point where the shade's outline begins.
    m.parts.push_back({"Trim", Revolve(Dense({{0.56f, 0.94f}, {0.56f, 1.0f}, {0.55f, 1.0f}}, 2), 56), {}, {}, "#C0392B"});
    add(std::move(m));
  }
  // The later groups' models and the daily art (tools/models/).
  for (CatalogueModel& c : CatalogueModels()) {
    Model m{c.name, {}};
    // These meshes are already in the level's space. Name, mesh and colour are all that is copied,
    // so these levels have no decor or orbs and keep the default end rotation.
    for (CataloguePart& p : c.parts) m.parts.push_back({p.name, p.mesh, {}, {}, p.color});
    add(std::move(m));
  }
  return out;
}

// A level's model file, as templates name it and under the content root.
std::string ModelFile(const std::string& level) { return "models/" + level + ".glb"; }

// Reads two hex digits per channel after the "#": "#F2D0A4" gives red 0xF2 = 242, or 0.949. A
// string too short or with a non-hex pair makes stoi or substr throw, and nothing here catches it.
Color HexColor(const std::string& hex) {
  auto channel = [&](size_t i) { return float(std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f; };
  return Color(channel(0), channel(1), channel(2), 1);
}

// Rounds instead of truncating, so a colour from HexColor comes back as the same text. Channels
// must lie within 0 to 1: the buffer has room for exactly "#", six digits and the terminator.
// Alpha is dropped.
std::string HexOf(const Color& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", unsigned(std::lround(c.r * 255)), unsigned(std::lround(c.g * 255)),
                unsigned(std::lround(c.b * 255)));
  return buf;
}

// Collects the distinct part colours in order of first use; they are compared as parsed values, so
// the case of the hex digits does not matter. main and TemplateJson both call it, which relies on
// equal input giving an equal look: the one printed and checked has to be the one written.
LevelLook LookOf(const Model& m) {
  std::vector<Color> groups;
  for (auto& p : m.parts)
    if (std::find(groups.begin(), groups.end(), HexColor(p.color)) == groups.end()) groups.push_back(HexColor(p.color));
  return ChooseLevelLook(m.name, groups);
}

// Builds the level's scene tree. Ids are the root 1, the Level component 2, then children from 10
// in steps of 10 with their components just after: House has Walls 10 and 11, Roof 20 and 21. A
// child can thus have at most nine components, and inserting a part shifts the ids of all that
// follow.
Json TemplateJson(const Model& m) {
  Json children = Json::array();
  int64_t id = 10;
  for (auto& p : m.parts) {
    // The part sits in the model where its node puts it; its colour is its material's.
    Json target = {{"type", "LevelPaintTarget"}, {"id", id + 1}, {"mesh", ModelFile(m.name) + "#" + p.name}};
    children.push_back({{"name", p.name}, {"id", id}, {"components", Json::array({target})}});
    id += 10;
  }
  for (auto& d : m.decor) {
    // Takes id + 3 because the MeshFilter and MeshRenderer below use + 1 and + 2.
    Json mover = {{"type", "Mover"}, {"id", id + 3},
                  {"delta", Json::array({d.moverDelta.x, d.moverDelta.y, d.moverDelta.z})},
                  {"pingPongDuration", d.moverDuration}};
    children.push_back({{"name", d.name},
                        {"id", id},
                        {"components", Json::array({{{"type", "MeshFilter"}, {"id", id + 1}, {"mesh", ModelFile(m.name) + "#" + d.name}},
                                                    {{"type", "MeshRenderer"}, {"id", id + 2}, {"materials", Json::array({"materials/Decor"})}},
                                                    mover})}});
    id += 10;
  }
  // The orb shows the ball's own mesh, scaled: the trigger's unit-ball radius scales with it.
  constexpr float kOrbScale = 0.26f;
  for (auto& o : m.orbs) {
    // "visual" holds the id of the MeshRenderer two entries above, so those two numbers have to
    // change together. The radius of 0.5 is that of the Ball mesh; scaled by 0.26 it is 0.13 in
    // the world.
    Json components = Json::array(
        {{{"type", "MeshFilter"}, {"id", id + 1}, {"mesh", ModelFile("Ball") + "#Ball"}},
         {{"type", "MeshRenderer"}, {"id", id + 2}, {"materials", Json::array({"materials/Paint"})}},
         {{"type", "SphereCollider"}, {"id", id + 3}, {"isTrigger", true}, {"radius", 0.5}},
         {{"type", "NewColorPickup"}, {"id", id + 4}, {"visual", id + 2}, {"rainbow", o.rainbow},
          {"colorChangeDelay", o.colorChangeDelay}}});
    // An orb without a slide stays put and gets no Mover at all.
    if (o.moverDelta != Vector3(0, 0, 0))
      components.push_back({{"type", "Mover"}, {"id", id + 5},
                            {"delta", Json::array({o.moverDelta.x, o.moverDelta.y, o.moverDelta.z})},
                            {"pingPongDuration", o.moverDuration}});
    children.push_back({{"name", o.name},
                        {"id", id},
                        {"transform", {{"position", Json::array({o.position.x, o.position.y, o.position.z})},
                                       {"scale", Json::array({kOrbScale, kOrbScale, kOrbScale})}}},
                        {"components", components}});
    id += 10;
  }
  const LevelLook look = LookOf(m);
  Json level = {{"type", "Level"}, {"id", 2}, {"thumbnail", "thumbnails/" + m.name},
                {"endRotation", Json::array({m.endRotation.x, m.endRotation.y, m.endRotation.z})},
                {"unpaintedColor", HexOf(look.unpainted)}, {"backgroundColor", HexOf(look.background)}};
  return {{"type", "Template"},
          {"root", {{"name", m.name}, {"id", 1}, {"active", false}, {"components", Json::array({level})},
                    {"children", children}}}};
}

// Makes the folder first, so an empty output directory works. A folder that cannot be made throws,
// while a file that cannot be written is reported and returns false.
bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::string error;
  if (!WriteFileAtomically(path.string(), bytes, &error)) {
    std::fprintf(stderr, "level-builder: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool Write(const std::filesystem::path& path, const Json& j, int indent) { return Write(path, j.dump(indent) + "\n"); }

// The level's model: its parts, then its furniture. Parts of one colour share one material,
// named after the first of them: the file itself says which parts are painted together.
bool WriteModel(const std::filesystem::path& path, const Model& m) {
  GltfModelOut model;
  for (const Part& p : m.parts) {
    const Color color = HexColor(p.color);
    int material = -1;
    // A colour is added only when no entry has it, so at most one can match. For the snowman, Body
    // creates material 0, Head reuses it, Nose gets 1 and Hat 2.
    for (size_t i = 0; i < model.materials.size(); ++i)
      if (model.materials[i].baseColor == color) material = int(i);
    if (material < 0) {
      model.materials.push_back({p.name, color, false});
      material = int(model.materials.size() - 1);
    }
    // Passes a bare pointer, so the Model has to outlive the Glb call. The placement goes on the
    // node and the vertices stay in the part's own space.
    model.parts.push_back({p.name, p.mesh.get(), material, p.position, EulerToQuaternion(p.euler)});
  }
  // Decor takes no material from the list, as its template node names one. {1, 0, 0, 0} is the
  // identity rotation with w first.
  for (const Decor& d : m.decor) model.parts.push_back({d.name, d.mesh.get(), -1, {0, 0, 0}, {1, 0, 0, 0}});
  std::string bytes, error;
  // Encoding happens in memory, so a failure here returns before the existing file is touched.
  if (!GltfWriter::Glb(model, bytes, error)) {
    std::fprintf(stderr, "level-builder: %s: %s\n", path.string().c_str(), error.c_str());
    return false;
  }
  return Write(path, bytes);
}

}  // namespace

// Returns 2 for bad arguments and 1 at the first level that fails. Levels before that one have
// already been written and stay, so a failed run can leave a mix of new and old content.
int main(int argc, char** argv) {
  std::filesystem::path out = VERMELO_ASSETS_DIR;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An --out without a value after it falls through to the usage message.
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--list") {
      list = true;
    } else {
      std::fprintf(stderr, "usage: vermelo-level-builder [--out ASSETS_DIR] [--list]\n");
      return 2;
    }
  }
  // The ball's look: a unit sphere scaled by the ball to its diameter, white (the ball tints it).
  if (!list) {
    // The ball is not among Models(), so it gets no template and is not subdivided. The orbs in
    // the levels' templates refer to this file. Radius 0.5 gives it a diameter of 1, which is why
    // a scale equals a size.
    Model ball{"Ball", {{"Ball", MeshBuilder::UVSphere(0.5f, 12, 24), {0, 0, 0}, {0, 0, 0}, "#FFFFFF"}}};
    if (!WriteModel(out / ModelFile("Ball"), ball)) return 1;
  }
  for (Model& m : Models()) {
    size_t before = 0, verts = 0;
    for (auto& p : m.parts) {
      before += p.mesh->vertices.size();
      // Changes the mesh in place and so has to come before WriteModel. Spacing is measured in the
      // part's own space, which is right only because a part's node merely moves and turns it; any
      // scaling has to be baked in with Moved.
      MeshBuilder::Subdivide(*p.mesh, kMaxVertexSpacing);
      verts += p.mesh->vertices.size();
    }
    const LevelLook look = LookOf(m);
    std::printf("%-10s %zu parts, %zu vertices (%zu before subdividing), unpainted %s on %s, closest colours %.1f apart\n",
                m.name.c_str(), m.parts.size(), verts, before, HexOf(look.unpainted).c_str(),
                HexOf(look.background).c_str(), double(look.minDeltaE));
    // Checked before this level's files are written, and also with --list, so listing is a way to
    // test new colours without touching the content.
    if (look.minDeltaE < kLevelLookMinDeltaE) {
      std::fprintf(stderr, "level-builder: %s: no stage and unpainted look keep every colour %.0f apart; change a part's colour\n",
                   m.name.c_str(), double(kLevelLookMinDeltaE));
      return 1;
    }
    if (list) continue;
    // The model goes first because the template refers to it: if the second write fails, no new
    // template is left pointing at a model that was not made.
    if (!WriteModel(out / ModelFile(m.name), m)) return 1;
    if (!Write(out / "templates" / (m.name + ".json"), TemplateJson(m), 2)) return 1;
  }
  return 0;
}

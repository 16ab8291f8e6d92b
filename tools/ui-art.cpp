// Draws the interface pictures (rounded tiles and buttons, the gem, the icons) from shapes in
// this file and writes them as PNG into assets/textures/ui/. Most are white so one picture
// takes any colour from its Image; the gem and the badge carry their own. Every pixel comes
// from plain arithmetic on a fixed grid of samples, so rerunning reproduces the files byte for
// byte.
//
//   vermelo-ui-art [--out ASSETS_DIR] [--only NAME]... [--list]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/render/Png.h"

using Engine::Color32;

namespace {

constexpr int kSamples = 4;  // 4x4 samples a pixel: smooth edges without a blur
constexpr float kPi = std::numbers::pi_v<float>;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
Rgba Hex(unsigned rgb, float a = 1) {
  return {float((rgb >> 16) & 255) / 255, float((rgb >> 8) & 255) / 255, float(rgb & 255) / 255, a};
}
Rgba Grey(float v, float a = 1) { return {v, v, v, a}; }

// A point of the picture: x to the right, y downwards, both in pixels of the finished picture.
struct P {
  float x, y;
};
using Shape = std::function<bool(P)>;

// Layers painted one over the other, straight (not premultiplied) alpha.
class Picture {
public:
  Picture(int w, int h) : w(w), h(h), px(size_t(w) * size_t(h)) {}

  void Fill(const Shape& inside, Rgba c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int hits = 0;
        for (int j = 0; j < kSamples; ++j)
          for (int i = 0; i < kSamples; ++i)
            hits += inside({x + (i + 0.5f) / kSamples, y + (j + 0.5f) / kSamples});
        if (hits) Over(x, y, c, float(hits) / (kSamples * kSamples));
      }
  }
  // A soft shadow: `dist` is the signed distance to the casting shape, fading over `spread`.
  void Glow(const std::function<float(P)>& dist, float spread, Rgba c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float d = dist({x + 0.5f, y + 0.5f});
        float t = std::clamp(1 - d / spread, 0.0f, 1.0f);
        if (t > 0) Over(x, y, c, t * t * (3 - 2 * t));
      }
  }
  // Clears what `inside` covers (holes such as a keyhole).
  void Cut(const Shape& inside) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int hits = 0;
        for (int j = 0; j < kSamples; ++j)
          for (int i = 0; i < kSamples; ++i)
            hits += inside({x + (i + 0.5f) / kSamples, y + (j + 0.5f) / kSamples});
        px[Index(x, y)].a *= 1 - float(hits) / (kSamples * kSamples);
      }
  }

  Engine::Image ToImage() const {
    Engine::Image img;
    img.width = w;
    img.height = h;
    img.pixels.reserve(px.size());
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = h - 1; y >= 0; --y)  // images keep the bottom row first
      for (int x = 0; x < w; ++x) {
        const Rgba& c = px[Index(x, y)];
        // Fully clear pixels take the white of the picture's body, so filtering at edges
        // never pulls in a dark fringe.
        img.pixels.push_back(c.a > 0 ? Color32(byte(c.r), byte(c.g), byte(c.b), byte(c.a))
                                     : Color32(255, 255, 255, 0));
      }
    return img;
  }

private:
  size_t Index(int x, int y) const { return size_t(y) * size_t(w) + size_t(x); }
  void Over(int x, int y, Rgba c, float coverage) {
    Rgba& d = px[Index(x, y)];
    float a = c.a * coverage;
    float outA = a + d.a * (1 - a);
    if (outA <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
  }
  int w, h;
  std::vector<Rgba> px;
};

// Signed distance to a rounded box centred on (cx, cy), half sizes hw, hh, corner radius r.
float BoxDist(P p, float cx, float cy, float hw, float hh, float r) {
  float qx = std::abs(p.x - cx) - (hw - r), qy = std::abs(p.y - cy) - (hh - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
Shape Box(float cx, float cy, float hw, float hh, float r) {
  return [=](P p) { return BoxDist(p, cx, cy, hw, hh, r) <= 0; };
}
Shape Disc(float cx, float cy, float r) {
  return [=](P p) { return (p.x - cx) * (p.x - cx) + (p.y - cy) * (p.y - cy) <= r * r; };
}
// A stroke of half width `hw` with round ends, through the points in order.
Shape Stroke(std::vector<P> pts, float hw) {
  return [=](P p) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      P a = pts[i], b = pts[i + 1];
      float bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
      float t = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
      float dx = px - bx * t, dy = py - by * t;
      if (dx * dx + dy * dy <= hw * hw) return true;
    }
    return false;
  };
}
// A polygon, even-odd rule.
Shape Poly(std::vector<P> pts) {
  return [=](P p) {
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const P &a = pts[i], &b = pts[j];
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
  };
}
Shape Union(Shape a, Shape b) {
  return [=](P p) { return a(p) || b(p); };
}
Shape Minus(Shape a, Shape b) {
  return [=](P p) { return a(p) && !b(p); };
}

// Panels, tiles and popups: a rounded white body over a soft shadow, sliced at 48.
Picture Panel() {
  Picture pic(128, 128);
  pic.Glow([](P p) { return BoxDist(p, 64, 68, 52, 52, 30); }, 12, Grey(0.16f, 0.22f));
  pic.Fill(Box(64, 64, 52, 52, 30), Grey(1));
  return pic;
}

// Buttons: a rounded body with a deeper lip under it, sliced at 48. The lip is grey so the
// button's colour shows darker there.
Picture Button() {
  Picture pic(128, 128);
  pic.Glow([](P p) { return BoxDist(p, 64, 70, 54, 52, 32); }, 8, Grey(0.1f, 0.25f));
  pic.Fill(Box(64, 70, 54, 52, 32), Grey(0.72f));
  pic.Fill(Box(64, 62, 54, 52, 32), Grey(1));
  pic.Fill(Box(64, 40, 40, 14, 14), Grey(1, 0.14f));  // a soft highlight near the top
  return pic;
}

// A plain rounded rectangle without shadow (counters, inner boxes), sliced at 40.
Picture Rounded() {
  Picture pic(96, 96);
  pic.Fill(Box(48, 48, 48, 48, 34), Grey(1));
  return pic;
}

Picture Circle() {
  Picture pic(128, 128);
  pic.Fill(Disc(64, 64, 63), Grey(1));
  return pic;
}

// The currency: a cut gem, cyan, its facets in light and shade.
Picture Gem() {
  Picture pic(128, 128);
  const P tl{30, 40}, tr{98, 40}, l{10, 56}, r{118, 56}, bottom{64, 120}, t1{50, 40}, t2{78, 40};
  const P ctl{34, 18}, ctr{94, 18};
  pic.Fill(Poly({ctl, ctr, r, bottom, l}), Hex(0x0288D1));                 // outline body
  pic.Fill(Poly({ctl, ctr, tr, tl}), Hex(0x81D4FA));                       // table
  pic.Fill(Poly({ctl, tl, l}), Hex(0x4FC3F7));                              // left crown
  pic.Fill(Poly({ctr, r, tr}), Hex(0x29B6F6));                              // right crown
  pic.Fill(Poly({l, tl, t1, bottom}), Hex(0x29B6F6));                       // left pavilion
  pic.Fill(Poly({t1, t2, bottom}), Hex(0x4FC3F7));                          // middle pavilion
  pic.Fill(Poly({t2, tr, r, bottom}), Hex(0x0288D1));                       // right pavilion
  pic.Fill(Poly({{40, 22}, {56, 22}, {46, 36}, {34, 36}}), Grey(1, 0.75f));  // glint
  return pic;
}

// Settings: a cog with eight teeth and a hole.
Picture Cog() {
  Picture pic(128, 128);
  Shape teeth = [](P p) {
    float dx = p.x - 64, dy = p.y - 64, d = std::sqrt(dx * dx + dy * dy);
    if (d > 58) return false;
    float a = std::atan2(dy, dx) + kPi;                 // 0 .. 2 pi
    float step = 2 * kPi / 8, k = std::fmod(a, step) - step / 2;
    return std::abs(k) * d < 11;                          // teeth about 22 pixels wide
  };
  pic.Fill(Minus(Union(Disc(64, 64, 44), teeth), Disc(64, 64, 18)), Grey(1));
  return pic;
}

// Locked tiles and groups.
Picture Padlock() {
  Picture pic(128, 128);
  Shape shackle = [](P p) {
    float dx = p.x - 64, dy = p.y - 50, d = std::sqrt(dx * dx + dy * dy);
    bool arc = p.y <= 50 && d >= 22 && d <= 34;
    bool legs = p.y > 50 && p.y < 70 && std::abs(dx) >= 22 && std::abs(dx) <= 34;
    return arc || legs;
  };
  pic.Fill(shackle, Grey(1));
  pic.Fill(Box(64, 88, 44, 32, 10), Grey(1));
  pic.Cut(Union(Disc(64, 82, 9), Box(64, 96, 4, 12, 3)));
  return pic;
}

// Quit and close: a cross; back: an arrow pointing left; up: a chevron.
Picture Cross() {
  Picture pic(96, 96);
  pic.Fill(Union(Stroke({{20, 20}, {76, 76}}, 9), Stroke({{76, 20}, {20, 76}}, 9)), Grey(1));
  return pic;
}
Picture BackArrow() {
  Picture pic(96, 96);
  pic.Fill(Union(Stroke({{54, 18}, {24, 48}, {54, 78}}, 9), Stroke({{28, 48}, {78, 48}}, 9)), Grey(1));
  return pic;
}
Picture UpArrow() {
  Picture pic(96, 96);
  pic.Fill(Union(Stroke({{18, 46}, {48, 16}, {78, 46}}, 9), Stroke({{48, 20}, {48, 80}}, 9)), Grey(1));
  return pic;
}

// The AR switch: a cube in three shades.
Picture ArCube() {
  Picture pic(128, 128);
  const P top{64, 12}, c{64, 60}, l{20, 36}, r{108, 36}, bl{20, 88}, br{108, 88}, bottom{64, 114};
  pic.Fill(Poly({top, r, c, l}), Grey(1));
  pic.Fill(Poly({l, c, bottom, bl}), Grey(0.82f));
  pic.Fill(Poly({c, r, br, bottom}), Grey(0.66f));
  return pic;
}

Picture Star() {
  Picture pic(128, 128);
  std::vector<P> pts;
  for (int i = 0; i < 10; ++i) {
    float a = -kPi / 2 + float(i) * kPi / 5, rad = i % 2 ? 25.0f : 58.0f;
    pts.push_back({64 + rad * std::cos(a), 68 + rad * std::sin(a)});
  }
  pic.Fill(Poly(pts), Grey(1));
  return pic;
}

Picture Check() {
  Picture pic(96, 96);
  pic.Fill(Stroke({{18, 50}, {38, 70}, {78, 26}}, 10), Grey(1));
  return pic;
}

// A finished tile's mark: a white check on a green disc with a white rim.
Picture Done() {
  Picture pic(96, 96);
  pic.Glow([](P p) { return std::sqrt((p.x - 48) * (p.x - 48) + (p.y - 51) * (p.y - 51)) - 40; }, 6,
           Grey(0, 0.25f));
  pic.Fill(Disc(48, 48, 42), Grey(1));
  pic.Fill(Disc(48, 48, 35), Hex(0x2ECC71));
  pic.Fill(Stroke({{30, 49}, {42, 61}, {66, 36}}, 6.5f), Grey(1));
  return pic;
}

// "New" markers: a red disc with a white rim.
Picture Badge() {
  Picture pic(96, 96);
  pic.Glow([](P p) { return std::sqrt((p.x - 48) * (p.x - 48) + (p.y - 51) * (p.y - 51)) - 40; }, 6,
           Grey(0, 0.25f));
  pic.Fill(Disc(48, 48, 42), Grey(1));
  pic.Fill(Disc(48, 48, 34), Hex(0xF2545B));
  pic.Fill(Box(48, 40, 5, 16, 5), Grey(1));
  pic.Fill(Disc(48, 66, 5.5f), Grey(1));
  return pic;
}

// A soft round shadow to lay under floating elements, sliced at 48.
Picture Shadow() {
  Picture pic(128, 128);
  pic.Glow([](P p) { return BoxDist(p, 64, 64, 40, 40, 24); }, 24, Grey(0, 0.35f));
  return pic;
}

struct Entry {
  const char* name;
  Picture (*make)();
};
const Entry kPictures[] = {
    {"Panel", Panel},   {"Button", Button}, {"Rounded", Rounded},   {"Circle", Circle}, {"Gem", Gem},
    {"Cog", Cog},       {"Padlock", Padlock}, {"Cross", Cross},     {"BackArrow", BackArrow},
    {"UpArrow", UpArrow}, {"ArCube", ArCube}, {"Star", Star},       {"Check", Check},
    {"Done", Done},     {"Badge", Badge},   {"Shadow", Shadow},
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = VERMELO_ASSETS_DIR;
  std::vector<std::string> only;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--only" && i + 1 < argc) {
      only.push_back(argv[++i]);
    } else if (a == "--list") {
      list = true;
    } else {
      std::fprintf(stderr, "usage: vermelo-ui-art [--out ASSETS_DIR] [--only NAME]... [--list]\n");
      return 2;
    }
  }
  for (const std::string& name : only)
    if (std::none_of(std::begin(kPictures), std::end(kPictures), [&](const Entry& e) { return name == e.name; })) {
      std::fprintf(stderr, "no picture named '%s'\n", name.c_str());
      return 2;
    }
  std::filesystem::path dir = out / "textures" / "ui";
  std::error_code ec;
  if (!list && !std::filesystem::create_directories(dir, ec) && ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const Entry& e : kPictures) {
    if (!only.empty() && std::find(only.begin(), only.end(), e.name) == only.end()) continue;
    if (list) {
      std::printf("%s\n", e.name);
      continue;
    }
    Engine::Image img = e.make().ToImage();
    std::string path = (dir / (std::string(e.name) + ".png")).string(), error;
    if (!Engine::Png::Save(path, img, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("%-10s %dx%d\n", e.name, img.width, img.height);
  }
  return 0;
}

#pragma once
// The OpenGL renderer. After each frame it draws, for every active and enabled camera in
// increasing depth, the enabled mesh renderers and particle systems on the layers the camera
// sees, into the camera's target texture or the screen image. The screen image is an
// offscreen framebuffer of the screen's size: a window run copies it to the window, a
// headless run keeps it, so both produce the same pixels and either can be read back.
// Over the cameras' picture each frame goes the interface: every canvas's triangles, back to
// front, in screen pixels from the bottom-left corner, alpha blended without a depth test.
//
// Materials: "VertexPaint" and "Standard" are lit by the scene's first directional light
// (Lambert plus ambient), "Unlit" is not. Each vertex colour covers the material's colour (the
// unpainted look) in proportion to its alpha. Mesh buffers go to the GPU when first drawn and
// again only when the mesh's geometry or colour version moves; colours noted as changed in
// parts go up as those parts alone.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/Png.h"

namespace Engine {

class Camera;
class RenderTexture;
class Scene;

class GLRenderer {
public:
  // Draws `scene` at the end of each of its frames. Attach a scene once.
  static void Attach(Scene& scene);
  // Every camera of `scene` (the current scene when null), then the window. False when there
  // is no scene or no GL context.
  static bool RenderFrame(Scene* scene = nullptr);
  // One camera now, into its target or the screen image.
  static bool Render(Camera& camera);

  // A rectangle of a target's pixels (null: the screen image), clipped to the target, bottom
  // row first; `outWidth` x `outHeight` is what was left after clipping.
  static bool ReadPixels(const RenderTexture* target, int x, int y, int width, int height,
                         std::vector<Color32>& out, int& outWidth, int& outHeight);
  // The screen image of the last frame drawn (kept after a window closes).
  static bool ReadScreen(Image& out);
  // Writes the last frame as a PNG; false with the reason logged when there is none or the file
  // cannot be written.
  static bool SaveScreenshot(const std::string& path);
  // The colour texture of a render target (made when needed); 0 without a context.
  static unsigned GLTexture(const RenderTexture& target);

  // Light reaching every surface besides the directional light.
  static Color AmbientLight();
  static void SetAmbientLight(const Color& c);

  // The context is going away: the last screen image is kept on the CPU, GPU names dropped.
  static void ContextLost();

  struct Stats {
    uint64_t geometryUploads = 0;  // since start
    uint64_t colorUploads = 0;     // since start
    uint64_t colorBytes = 0;       // vertex colour bytes handed to GL, since start
    int meshesDrawn = 0;           // by the last camera
    int particlesDrawn = 0;        // by the last camera
  };
  static const Stats& stats();
};

}  // namespace Engine

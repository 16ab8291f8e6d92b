/*
 * Draws a scene with OpenGL into an offscreen screen image or a render target. RenderFrame clears
 * the screen image, draws the cameras by increasing depth, lays the interface on top and copies
 * the result to the window if there is one. Meshes and targets get their GPU objects on first use,
 * in caches keyed by address and checked by weak pointer and version. The shared state lives in
 * G() and belongs to one context, so Ready() has to succeed before it is used for drawing.
 * ContextLost keeps the last picture and starts that state over.
 */
#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"

namespace Engine {

// The success flag is dropped here; a caller that must know whether the camera was drawn can use
// GLRenderer::Render directly.
void Camera::Render() { GLRenderer::Render(*this); }

namespace {

// Shader bodies stay within what GLSL 3.30 and GLSL ES 3.00 both accept; only the first line
// differs.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec4 vPaint;
void main() {
  vNormal = uNormalMatrix * aNormal;
  // Premultiplied, so a painted vertex next to an unpainted one blends without darkening.
  vPaint = vec4(aColor.rgb * aColor.a, aColor.a);
  gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
}
)";

// uLit picks the mode and must agree with DrawMeshes: 0 is flat colour, 1 is lit, 2 is
// see-through. Paint arrives premultiplied, so it is added as it is and the material fills the
// rest: paint alpha 0.25 leaves 75% of the material's colour. Mode 2 divides by the alpha again
// because the blend stage multiplies by it. A normal of almost no length skips the lighting
// instead of dividing by zero.
const char* kMeshFragment = R"(
in vec3 vNormal;
in vec4 vPaint;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uAmbientGround;
uniform vec4 uHighlight;
layout(location = 0) out vec4 fragColor;
void main() {
  float a = clamp(vPaint.a, 0.0, 1.0);
  if (uLit == 2) {
    // A see-through surface (the ground shadow): the vertex colour with its own coverage.
    fragColor = vec4(a > 0.0 ? vPaint.rgb / a : vec3(0.0), a * uColor.a);
    return;
  }
  // The highlight leans only the unpainted look toward its colour; paint stays as it is.
  vec3 unpainted = mix(uColor.rgb, uHighlight.rgb, clamp(uHighlight.a, 0.0, 1.0));
  vec3 base = vPaint.rgb + unpainted * (1.0 - a);
  vec3 light = vec3(1.0);
  float len = length(vNormal);
  if (uLit == 1 && len > 1e-6) {
    vec3 n = vNormal / len;
    // Sky light from above, ground light from below, blended over the sphere of directions.
    vec3 ambient = mix(uAmbientGround, uAmbient, 0.5 + 0.5 * n.y);
    light = ambient + uLightColor * max(dot(n, -uLightDir), 0.0);
  }
  fragColor = vec4(base * light, uColor.a);
}
)";

// Particles are round drops: each quad carries its corner in -1..1 and the fragment keeps the
// disc, its rim softened over the outer few percent.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aCorner;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vCorner;
void main() {
  vColor = aColor;
  vCorner = aCorner;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The distance from the centre decides the coverage: 0.95 is halfway through the rim and gives
// 0.5, while a quad corner at about 1.41 is discarded.
const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vCorner;
layout(location = 0) out vec4 fragColor;
void main() {
  float cover = 1.0 - smoothstep(0.9, 1.0, length(vCorner));
  if (cover <= 0.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * cover);
}
)";

// Interface triangles in canvas pixels, scaled to screen pixels; the texel multiplies the vertex
// colour. The glyph atlas is coverage only: white with the coverage as alpha.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
uniform float uScale;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos * uScale, 0.0, 1.0);
}
)";

// With uCoverage set, the red channel becomes the alpha: a texel of 0.5 under a vertex alpha of
// 0.8 gives 0.4, and the colour stays the vertex's own.
const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUV);
  if (uCoverage == 1) t = vec4(1.0, 1.0, 1.0, t.r);
  fragColor = vColor * t;
}
)";

// GPU copy of one mesh. The weak pointer lets the mesh be freed while its entry exists; Purge then
// deletes the buffers.
struct MeshEntry {
  std::weak_ptr<Mesh> mesh;
  // Zero means not created yet. OpenGL ignores zero names on deletion, so a half-filled entry can
  // be deleted too.
  GLuint vao = 0, positions = 0, normals = 0, colors = 0, indices = 0;
  // The mesh versions the buffers were made from; a difference from the mesh's present version
  // triggers an upload in MeshFor.
  uint64_t geometryVersion = 0, colorVersion = 0;
  size_t colorCount = 0;  // vertices the colour buffer holds
  GLsizei indexCount = 0;
  bool hasColors = false;
  // The result of the index check, kept until the geometry version changes so that unchanged
  // meshes are not scanned again for each draw.
  bool valid = false;
  // Limits the bad-index warning to one per entry, even if the mesh keeps changing and stays
  // broken.
  bool warned = false;
};

// GPU side of one render target. The size is the one the storage was made with, and drawing and
// reading use it for their bounds.
struct TargetEntry {
  std::weak_ptr<RenderTexture> target;
  GLuint fbo = 0, color = 0, depth = 0;
  uint64_t version = 0;
  int w = 0, h = 0;
};

// Nine packed floats per vertex. Ready() describes this layout to OpenGL by offset, so a field
// added or moved here needs the attribute setup and the particle shader to match.
struct ParticleVertex {
  float x, y, z;
  float r, g, b, a;
  float cx, cy;  // the corner, -1..1 across the quad
};

// Everything made in the current context. A default-built value means nothing has been made yet,
// and ContextLost depends on that when it swaps in a fresh one.
struct Gpu {
  bool ready = false;
  // Set when the shaders do not build, so later frames give up at once instead of compiling and
  // logging again. It clears when ContextLost replaces the whole state.
  bool failed = false;
  GLuint meshProgram = 0, particleProgram = 0;
  GLint uModel = -1, uViewProj = -1, uNormalMatrix = -1, uColor = -1, uLit = -1, uLightDir = -1,
        uLightColor = -1, uAmbient = -1, uAmbientGround = -1, uHighlight = -1, uParticleViewProj = -1;
  GLuint particleVao = 0, particleVbo = 0;
  GLuint uiProgram = 0, uiVao = 0, uiVbo = 0, uiIbo = 0, white = 0, atlas = 0;
  GLint uUiProj = -1, uUiScale = -1, uUiTexture = -1, uUiCoverage = -1;
  // Address and version together tell which atlas contents the texture holds; a change in either
  // sends the atlas again.
  const UI::GlyphAtlas* atlasSource = nullptr;
  uint64_t atlasVersion = 0;
  GLuint screenFbo = 0, screenColor = 0, screenDepth = 0;
  int screenW = 0, screenH = 0;
  // Tells whether the screen image holds a picture worth reading. It goes false when BindScreen
  // throws the image away for a new size.
  bool drewFrame = false;
  // A freed object's address can be given to a new one, so a hit in either map counts only after
  // its weak pointer has been compared.
  std::unordered_map<const Mesh*, MeshEntry> meshes;
  std::unordered_map<const RenderTexture*, TargetEntry> targets;
};

// Built on first use and shared without a lock, so callers must stay on the thread where the
// context is current.
Gpu& G() {
  static Gpu g;
  return g;
}

// The ambient colour used when the directional light brings none of its own.
Color& Ambient() {
  static Color c{0.3f, 0.3f, 0.32f, 1.0f};
  return c;
}

// Upload counts and bytes add up from call to call. The drawn counts are overwritten by each
// camera, so after a frame with several cameras they describe the last one drawn.
GLRenderer::Stats& MutableStats() {
  static GLRenderer::Stats s;
  return s;
}

// The picture of the last frame once its context has gone.
Image& KeptFrame() {
  static Image img;
  return img;
}

// Returns 0 on failure, with the driver's log in error and the shader already deleted.
GLuint Compile(GLenum type, const char* body, std::string& error) {
  // The version must come first in the source, so it is put in front of the body here. GLSL ES has
  // no default float precision in fragment shaders, hence the extra line.
  std::string src = GraphicsContext::IsES() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  src += body;
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zero-filled, so the text is terminated even if the driver writes nothing; longer logs are
    // cut to fit.
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Returns 0 if either stage or the link fails. What was made up to that point is deleted, so a
// failure leaves no objects behind.
GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, v);
  glAttachShader(prog, f);
  glLinkProgram(prog);
  // Attached shaders are only marked for deletion here; they go when the program is deleted, so
  // the program alone has to be tracked.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(prog, sizeof log, nullptr, log);
    error = log;
    glDeleteProgram(prog);
    return 0;
  }
  return prog;
}

// Makes the context, programs, vertex layouts and white texture on first use, and is cheap
// afterwards. Public calls that draw or look up a target go through it before touching OpenGL.
bool Ready() {
  if (!GraphicsContext::Ensure()) return false;
  Gpu& g = G();
  if (g.ready) return true;
  if (g.failed) return false;
  std::string error;
  g.meshProgram = Link(kMeshVertex, kMeshFragment, error);
  // Each program is built only if the one before succeeded, so the logged error belongs to the
  // first that failed.
  if (g.meshProgram) g.particleProgram = Link(kParticleVertex, kParticleFragment, error);
  if (g.particleProgram) g.uiProgram = Link(kUiVertex, kUiFragment, error);
  if (!g.meshProgram || !g.particleProgram || !g.uiProgram) {
    g.failed = true;
    Log::Error("Cannot build the renderer's shaders: " + error);
    return false;
  }
  g.uModel = glGetUniformLocation(g.meshProgram, "uModel");
  g.uViewProj = glGetUniformLocation(g.meshProgram, "uViewProj");
  g.uNormalMatrix = glGetUniformLocation(g.meshProgram, "uNormalMatrix");
  g.uColor = glGetUniformLocation(g.meshProgram, "uColor");
  g.uLit = glGetUniformLocation(g.meshProgram, "uLit");
  g.uLightDir = glGetUniformLocation(g.meshProgram, "uLightDir");
  g.uLightColor = glGetUniformLocation(g.meshProgram, "uLightColor");
  g.uAmbient = glGetUniformLocation(g.meshProgram, "uAmbient");
  g.uAmbientGround = glGetUniformLocation(g.meshProgram, "uAmbientGround");
  g.uHighlight = glGetUniformLocation(g.meshProgram, "uHighlight");
  g.uParticleViewProj = glGetUniformLocation(g.particleProgram, "uViewProj");
  glGenVertexArrays(1, &g.particleVao);
  glGenBuffers(1, &g.particleVbo);
  glBindVertexArray(g.particleVao);
  // The buffer must be bound before the attribute pointers are set: each pointer records the array
  // buffer bound at that moment, and the vertex array remembers it.
  glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, r)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                        reinterpret_cast<void*>(offsetof(ParticleVertex, cx)));
  g.uUiProj = glGetUniformLocation(g.uiProgram, "uProj");
  g.uUiScale = glGetUniformLocation(g.uiProgram, "uScale");
  g.uUiTexture = glGetUniformLocation(g.uiProgram, "uTexture");
  g.uUiCoverage = glGetUniformLocation(g.uiProgram, "uCoverage");
  glGenVertexArrays(1, &g.uiVao);
  glGenBuffers(1, &g.uiVbo);
  glGenBuffers(1, &g.uiIbo);
  glBindVertexArray(g.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
  // The index buffer binding is stored in the vertex array. It has to be made while uiVao is
  // bound, and DrawInterface relies on it when it fills the indices without binding this buffer
  // again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UI::UIVertex),
                        reinterpret_cast<void*>(offsetof(UI::UIVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UI::UIVertex),
                        reinterpret_cast<void*>(offsetof(UI::UIVertex, uv)));
  glEnableVertexAttribArray(2);
  // Colour bytes are normalised, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UI::UIVertex),
                        reinterpret_cast<void*>(offsetof(UI::UIVertex, color)));
  // Unbound so that a later index buffer binding cannot change the interface's vertex array by
  // accident.
  glBindVertexArray(0);
  // Interface meshes without a texture sample this single texel; multiplying by 1 leaves their
  // vertex colours unchanged.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &g.white);
  glBindTexture(GL_TEXTURE_2D, g.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps. With just one level it would leave the texture
  // incomplete, and sampling it would not give white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  g.ready = true;
  return true;
}

// The names stay in the entry after deletion, so the caller must erase or reset it before it is
// used again.
void DeleteMesh(MeshEntry& e) {
  GLuint bufs[] = {e.positions, e.normals, e.colors, e.indices};
  glDeleteBuffers(4, bufs);
  glDeleteVertexArrays(1, &e.vao);
}

// As with DeleteMesh, the caller clears or erases the entry afterwards; otherwise its fbo would
// still look usable.
void DeleteTarget(TargetEntry& e) {
  glDeleteFramebuffers(1, &e.fbo);
  glDeleteTextures(1, &e.color);
  glDeleteRenderbuffers(1, &e.depth);
}

// Drops the GPU side of meshes and targets nobody holds any more.
void Purge() {
  Gpu& g = G();
  // The buffers are deleted here, at the start of a frame, because the context is known to be
  // current then. A mesh may lose its last owner at a time when it is not.
  for (auto it = g.meshes.begin(); it != g.meshes.end();) {
    if (it->second.mesh.expired()) {
      DeleteMesh(it->second);
      // Erasing ends the current iterator, so the loop goes on from the one erase returns.
      it = g.meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = g.targets.begin(); it != g.targets.end();) {
    if (it->second.target.expired()) {
      DeleteTarget(it->second);
      it = g.targets.erase(it);
    } else {
      ++it;
    }
  }
}

// 16 or fewer bits give a 16-bit buffer; larger requests, 32 included, give 24 bits.
GLenum DepthFormat(int bits) { return bits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24; }

// Tests whatever is bound as GL_FRAMEBUFFER, so the caller binds the framebuffer first; the
// argument just names it in the log.
bool CheckFramebuffer(const char* what) {
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%04x", unsigned(status));
  Log::Error(std::string("Cannot draw into ") + what + ": framebuffer incomplete (" + buf + ")");
  return false;
}

// Framebuffer of the screen image, resized to the screen when needed.
bool BindScreen(int& w, int& h) {
  Gpu& g = G();
  // The window's own size wins when there is one; otherwise the size comes from Screen. Both are
  // raised to at least 1 below, since a framebuffer needs some area.
  w = GraphicsContext::HasWindow() ? GraphicsContext::windowWidth() : Screen::width();
  h = GraphicsContext::HasWindow() ? GraphicsContext::windowHeight() : Screen::height();
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Storage is not resized in place: the old image is deleted, its names are set to zero, and the
  // block below makes a new one. The old picture is lost, so drewFrame is cleared with it.
  if (g.screenFbo && (g.screenW != w || g.screenH != h)) {
    glDeleteFramebuffers(1, &g.screenFbo);
    glDeleteRenderbuffers(1, &g.screenColor);
    glDeleteRenderbuffers(1, &g.screenDepth);
    g.screenFbo = g.screenColor = g.screenDepth = 0;
    g.drewFrame = false;
  }
  if (!g.screenFbo) {
    glGenFramebuffers(1, &g.screenFbo);
    // Renderbuffers are enough because the screen image is only copied or read back, not sampled
    // as a texture.
    glGenRenderbuffers(1, &g.screenColor);
    glGenRenderbuffers(1, &g.screenDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, g.screenColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, g.screenDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, g.screenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.screenColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.screenDepth);
    g.screenW = w;
    g.screenH = h;
    if (!CheckFramebuffer("the screen image")) return false;
    // A camera drawn on its own through Render may clear only depth or nothing, so the new image
    // starts as opaque black instead of undefined memory.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g.screenFbo);
  return true;
}

// Returns the up-to-date GPU side of a target, or null if its framebuffer cannot be used. A cached
// target returns without binding anything while a new one leaves its framebuffer and viewport set,
// so callers bind what they need. The pointer stays good until Purge erases the entry.
TargetEntry* TargetFor(const RenderTexture& rt) {
  Gpu& g = G();
  TargetEntry& e = g.targets[&rt];
  // The same address may be a new target since the last purge.
  std::shared_ptr<RenderTexture> alive = e.target.lock();
  // An expired pointer locks to null, so this catches a fresh entry, a freed target and an address
  // reused by another target.
  if (alive.get() != &rt) {
    if (e.fbo) DeleteTarget(e);
    e = TargetEntry{};
    // Targets live in shared pointers (cameras hold them so); one that does not is rebuilt on
    // every use.
    e.target = std::const_pointer_cast<RenderTexture>(
        std::static_pointer_cast<const RenderTexture>(rt.weak_from_this().lock()));
  }
  // An unchanged version means the storage still fits; otherwise everything is made again at the
  // target's present size and depth.
  if (e.fbo && e.version == rt.Version()) return &e;
  if (e.fbo) DeleteTarget(e);
  e.fbo = e.color = e.depth = 0;
  e.w = std::max(rt.width(), 1);
  e.h = std::max(rt.height(), 1);
  glGenFramebuffers(1, &e.fbo);
  glGenTextures(1, &e.color);
  glBindTexture(GL_TEXTURE_2D, e.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.w, e.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has one level, so the filter must be one that does without mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.color, 0);
  // A target with no depth bits gets no depth buffer, and the depth test then passes for every
  // fragment: what is drawn later covers what came before.
  if (rt.depth() > 0) {
    glGenRenderbuffers(1, &e.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, DepthFormat(rt.depth()), e.w, e.h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.depth);
  }
  e.version = rt.Version();
  if (!CheckFramebuffer(("render target '" + rt.name + "'").c_str())) {
    DeleteTarget(e);
    // With the names back at zero, the next use tries to build the target again.
    e.fbo = e.color = e.depth = 0;
    return nullptr;
  }
  // A new target starts transparent rather than with whatever the driver left there.
  glViewport(0, 0, e.w, e.h);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return &e;
}

// Makes the buffer on first use and then replaces its whole contents, so the size may change. It
// stays bound, and the attribute pointers set after the calls depend on that. For indices the
// right vertex array has to be bound first.
void UploadBuffer(GLuint& name, GLenum kind, const void* data, size_t bytes) {
  if (!name) glGenBuffers(1, &name);
  glBindBuffer(kind, name);
  glBufferData(kind, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
}

// The GPU side of `mesh`, brought up to date with its versions; null when it cannot be drawn.
MeshEntry* MeshFor(const std::shared_ptr<Mesh>& mesh) {
  Gpu& g = G();
  MeshEntry& e = g.meshes[mesh.get()];
  // A new entry or a reused address does not match; the old buffers go and the entry starts empty.
  if (e.mesh.lock() != mesh) {
    if (e.vao) DeleteMesh(e);
    e = MeshEntry{};
    e.mesh = mesh;
  }
  if (!e.vao) glGenVertexArrays(1, &e.vao);
  // Bound before the uploads below, because the attribute setup and index buffer binding are
  // recorded in it.
  glBindVertexArray(e.vao);
  const size_t n = mesh->vertices.size();
  if (e.geometryVersion != mesh->GeometryVersion()) {
    e.geometryVersion = mesh->GeometryVersion();
    // The vertex count may have changed with the geometry, so the colours are checked against it
    // again below.
    e.colorVersion = 0;
    ++MutableStats().geometryUploads;
    // A trailing partial triangle is dropped: 8 indices count as 6.
    size_t count = mesh->triangles.size() / 3 * 3;
    bool inRange = std::all_of(mesh->triangles.begin(), mesh->triangles.begin() + long(count),
                               [n](uint32_t i) { return i < n; });
    // An index past the last vertex would make the GPU read beyond the buffers, so one bad index
    // rules out the whole mesh.
    e.valid = n > 0 && count > 0 && inRange;
    if (!inRange && !e.warned) {
      e.warned = true;
      Log::Warning("Mesh '" + mesh->name + "' has triangle indices past its " + std::to_string(n) +
                   " vertices; it is not drawn");
    }
    if (e.valid) {
      UploadBuffer(e.positions, GL_ARRAY_BUFFER, mesh->vertices.data(), n * sizeof(Vector3));
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
      // Declared outside the block below so that the clone lives until its normals have been
      // uploaded.
      std::shared_ptr<Mesh> withNormals;
      const std::vector<Vector3>* normals = &mesh->normals;
      if (mesh->normals.size() != n) {
        // Lighting needs normals; smooth ones are made for a mesh that came without.
        withNormals = mesh->Clone();
        // Worked out on the clone, so the caller's mesh keeps its own normals and versions.
        withNormals->RecalculateNormals();
        normals = &withNormals->normals;
      }
      UploadBuffer(e.normals, GL_ARRAY_BUFFER, normals->data(), n * sizeof(Vector3));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
      UploadBuffer(e.indices, GL_ELEMENT_ARRAY_BUFFER, mesh->triangles.data(), count * sizeof(uint32_t));
      e.indexCount = GLsizei(count);
    }
  }
  if (e.valid && e.colorVersion != mesh->ColorVersion()) {
    ++MutableStats().colorUploads;
    // Taken before hasColors is updated: it asks whether the buffer already holds colours for
    // exactly this many vertices. Without that there is nothing to patch.
    const bool had = e.hasColors && e.colorCount == n;
    e.hasColors = mesh->colors32.size() == n;
    // Patching is correct only if the buffer holds the version the mesh last recorded as taken,
    // because the dirty chunks are counted from there. In other cases the whole array is sent.
    if (e.hasColors && had && e.colorVersion == mesh->ColorsTakenAt() && !mesh->ColorsWhollyDirty()) {
      // The buffer holds what was taken last: send only the chunks noted since, runs of
      // neighbouring chunks in one call each.
      std::vector<uint32_t>& chunks = mesh->DirtyColorChunks();
      // Sorting puts neighbours side by side: chunks 4, 2, 9, 3 become 2, 3, 4, 9 and go out in
      // two calls, one for 2 to 4 and one for 9.
      std::sort(chunks.begin(), chunks.end());
      glBindBuffer(GL_ARRAY_BUFFER, e.colors);
      const size_t chunk = Mesh::kColorChunk;
      for (size_t k = 0; k < chunks.size();) {
        size_t j = k + 1;
        while (j < chunks.size() && chunks[j] == chunks[j - 1] + 1) ++j;
        // The last chunk may be only partly filled, so the end is held to the vertex count;
        // without that the copy would read past the colour array.
        const size_t first = size_t(chunks[k]) * chunk, end = std::min(n, (size_t(chunks[j - 1]) + 1) * chunk);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizeof(Color32)), GLsizeiptr((end - first) * sizeof(Color32)),
                        mesh->colors32.data() + first);
        MutableStats().colorBytes += (end - first) * sizeof(Color32);
        k = j;
      }
    } else if (e.hasColors) {
      UploadBuffer(e.colors, GL_ARRAY_BUFFER, mesh->colors32.data(), n * sizeof(Color32));
      MutableStats().colorBytes += n * sizeof(Color32);
      // Enabled on each full upload, because an earlier version of the mesh without colours may
      // have switched the attribute off.
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Color32), nullptr);
    } else {
      // With the array off, the shader reads one constant value for all vertices; DrawMeshes sets
      // it to zero before drawing.
      glDisableVertexAttribArray(2);
    }
    e.colorCount = e.hasColors ? n : 0;
    // Reported after the chunk list has been used and before the version is noted, so the entry
    // stores the version as it stands once the mesh has been told.
    mesh->ColorsTaken();
    e.colorVersion = mesh->ColorVersion();
  }
  return e.valid ? &e : nullptr;
}

// The shader takes a single light: the first enabled directional one under an active root, in root
// order. Other light types are passed over, and null means the scene is drawn unlit.
const Light* FindLight(Scene& scene) {
  const Light* found = nullptr;
  for (GameObject* root : scene.RootObjects()) {
    if (!root->activeInHierarchy()) continue;
    root->VisitHierarchy(false, [&](const GameObject* go) {
      for (auto& c : go->Components())
        if (auto l = dynamic_cast<const Light*>(c.get());
            l && l->enabled() && !l->IsDestroyed() && l->type == LightType::Directional) {
          found = l;
          return false;
        }
      return true;
    });
    if (found) break;
  }
  return found;
}

// Matrices apply from the right: world to eye first, then eye to clip space.
Matrix4x4 ViewProjection(const Camera& cam) { return cam.projectionMatrix() * cam.worldToCameraMatrix(); }

// Draws the renderers in the order given, so sorting is up to the caller. Those without a mesh, or
// whose mesh MeshFor refuses, are skipped and not counted.
void DrawMeshes(const Camera& cam, Scene& scene, const std::vector<MeshRenderer*>& renderers) {
  Gpu& g = G();
  glUseProgram(g.meshProgram);
  Matrix4x4 vp = ViewProjection(cam);
  glUniformMatrix4fv(g.uViewProj, 1, GL_FALSE, &vp[0][0]);
  const Light* light = FindLight(scene);
  // Without a light the direction is just a valid filler: the light colour is zero and no mesh is
  // drawn in the lit mode.
  Vector3 dir = light ? glm::normalize(light->direction()) : Vector3(0, 0, 1);
  Vector3 lc = light ? Vector3(light->color.r, light->color.g, light->color.b) * light->intensity : Vector3(0);
  // An alpha above zero marks an ambient colour as set on the light; otherwise the shared one is
  // used.
  const Color sky = light && light->ambientSky.a > 0 ? light->ambientSky : Ambient();
  // With no ground colour the sky stands in for it, and the ambient light is then the same from
  // all sides.
  const Color ground = light && light->ambientGround.a > 0 ? light->ambientGround : sky;
  glUniform3f(g.uLightDir, dir.x, dir.y, dir.z);
  glUniform3f(g.uLightColor, lc.x, lc.y, lc.z);
  glUniform3f(g.uAmbient, sky.r, sky.g, sky.b);
  glUniform3f(g.uAmbientGround, ground.r, ground.g, ground.b);
  int drawn = 0;
  for (MeshRenderer* r : renderers) {
    MeshFilter* f = r->meshFilter();
    const std::shared_ptr<Mesh>& mesh = f ? f->sharedMesh() : nullptr;
    if (!mesh) continue;
    MeshEntry* e = MeshFor(mesh);
    if (!e) continue;
    std::shared_ptr<Material> mat = r->sharedMaterial();
    Color c = mat ? mat->color() : Color::White();
    // A scene without a directional light shows its colours as designed rather than in the dark.
    bool lit = light && (!mat || mat->shaderName() != "Unlit");
    const bool seeThrough = mat && mat->shaderName() == "Shadow";
    Matrix4x4 model = r->transform()->localToWorldMatrix();
    glm::mat3 m3(model);
    // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
    // stretching x by 2 scales the normal's x by 0.5. A flattened object has no inverse, so its
    // plain matrix is used.
    glm::mat3 normal = std::fabs(glm::determinant(m3)) > 1e-12f ? glm::transpose(glm::inverse(m3)) : m3;
    glUniformMatrix4fv(g.uModel, 1, GL_FALSE, &model[0][0]);
    glUniformMatrix3fv(g.uNormalMatrix, 1, GL_FALSE, &normal[0][0]);
    glUniform4f(g.uColor, c.r, c.g, c.b, c.a);
    // See-through wins over lit; the numbers are the modes the mesh fragment shader tests.
    glUniform1i(g.uLit, seeThrough ? 2 : lit ? 1 : 0);
    glUniform4f(g.uHighlight, r->highlight.r, r->highlight.g, r->highlight.b, r->highlight.a);
    // A see-through surface is still hidden by nearer things but leaves no depth behind, so it
    // does not block what is drawn later.
    if (seeThrough) glDepthMask(GL_FALSE);
    glBindVertexArray(e->vao);
    // Without colours every vertex is unpainted: alpha 0 shows the material's colour.
    if (!e->hasColors) glVertexAttrib4f(2, 0, 0, 0, 0);
    // The null pointer is an offset of 0 into the index buffer held by the bound vertex array.
    glDrawElements(GL_TRIANGLES, e->indexCount, GL_UNSIGNED_INT, nullptr);
    if (seeThrough) glDepthMask(GL_TRUE);
    ++drawn;
  }
  glBindVertexArray(0);
  MutableStats().meshesDrawn = drawn;
}

// Turns the particles of all the given systems into camera-facing squares and draws them in one
// call, so particles of different systems are sorted together.
void DrawParticles(const Camera& cam, const std::vector<ParticleSystem*>& systems) {
  Gpu& g = G();
  Matrix4x4 toWorld = cam.cameraToWorldMatrix();
  // The first two columns of the camera's pose are its right and up directions in world space;
  // squares built from them face the camera.
  Vector3 right = glm::normalize(Vector3(toWorld[0])), up = glm::normalize(Vector3(toWorld[1]));
  Matrix4x4 view = cam.worldToCameraMatrix();
  struct Quad {
    Vector3 centre;
    float half;
    Color color;
    float depth;
  };
  std::vector<Quad> quads;
  for (ParticleSystem* ps : systems)
    for (const Particle& p : ps->particles()) {
      Vector3 w = ps->WorldPosition(p);
      float half = p.startSize * 0.5f;
      // Written as a negated test so that a size that is not a number is dropped along with zero
      // and negative ones. The sum is not finite if one of the coordinates is not.
      if (!(half > 0) || !std::isfinite(w.x + w.y + w.z)) continue;
      quads.push_back({w, half, p.color, (view * Vector4(w, 1)).z});
    }
  // Set before the early return, so a camera that sees no particles reports 0 and not the previous
  // count.
  MutableStats().particlesDrawn = int(quads.size());
  if (quads.empty()) return;
  // Far to near (eye space looks down -z), so translucent particles blend over each other.
  std::stable_sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.depth < b.depth; });
  std::vector<ParticleVertex> verts;
  verts.reserve(quads.size() * 6);
  for (const Quad& q : quads) {
    Vector3 r = right * q.half, u = up * q.half;
    // Corners run from bottom left to bottom right, top right and top left. The index list below
    // splits them into two triangles that share the diagonal from 0 to 2.
    Vector3 corners[4] = {q.centre - r - u, q.centre + r - u, q.centre + r + u, q.centre - r + u};
    const float cornerX[4] = {-1, 1, 1, -1}, cornerY[4] = {-1, -1, 1, 1};
    for (int i : {0, 1, 2, 0, 2, 3})
      verts.push_back({corners[i].x, corners[i].y, corners[i].z, q.color.r, q.color.g, q.color.b, q.color.a,
                       cornerX[i], cornerY[i]});
  }
  glUseProgram(g.particleProgram);
  Matrix4x4 vp = ViewProjection(cam);
  glUniformMatrix4fv(g.uParticleViewProj, 1, GL_FALSE, &vp[0][0]);
  glBindVertexArray(g.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(ParticleVertex)), verts.data(), GL_STREAM_DRAW);
  // Particles are tested against the meshes already drawn but write no depth, so a soft rim does
  // not cut a hole in the particles behind it.
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

// Draws one camera into its target texture or the screen image and leaves that framebuffer bound.
// False means the image could not be prepared and nothing was drawn.
bool RenderCamera(Camera& cam, Scene& scene) {
  int w = 0, h = 0;
  if (cam.targetTexture) {
    TargetEntry* t = TargetFor(*cam.targetTexture);
    if (!t) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    w = t->w;
    h = t->h;
  } else if (!BindScreen(w, h)) {
    return false;
  }
  glViewport(0, 0, w, h);
  // glClear obeys the depth mask, so with writes off the depth clear below would do nothing.
  glDepthMask(GL_TRUE);
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:  // no sky is drawn: the background colour stands in
    case CameraClearFlags::SolidColor: {
      const Color& b = cam.backgroundColor;
      glClearColor(b.r, b.g, b.b, b.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    // Keeps the colours of earlier cameras and forgets their depth, so this camera's objects
    // appear on top.
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
  }
  glEnable(GL_DEPTH_TEST);
  // At equal depth the later surface wins, so draw order settles surfaces that coincide.
  glDepthFunc(GL_LEQUAL);
  // Paint surfaces can be open shells seen from inside; nothing is culled by facing.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75. With the colour factors it would stay at 0.5, and a transparent target would come out
  // too thin.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  std::vector<MeshRenderer*> renderers;
  std::vector<ParticleSystem*> systems;
  for (GameObject* root : scene.RootObjects()) {
    if (!root->activeInHierarchy()) continue;
    root->VisitHierarchy(false, [&](const GameObject* go) {
      // A hidden layer skips this object's own components but lets the walk go on, so children on
      // a visible layer are still found.
      if (!cam.IsLayerVisible(go->layer)) return true;
      for (auto& c : go->Components()) {
        if (!c->enabled() || c->IsDestroyed()) continue;
        if (auto r = dynamic_cast<MeshRenderer*>(c.get()))
          renderers.push_back(r);
        else if (auto p = dynamic_cast<ParticleSystem*>(c.get()); p && p->particleCount() > 0)
          systems.push_back(p);
      }
      return true;
    });
  }
  // Stable, so renderers with equal sortingOrder keep hierarchy order from frame to frame.
  std::stable_sort(renderers.begin(), renderers.end(),
                   [](const MeshRenderer* a, const MeshRenderer* b) { return a->sortingOrder < b->sortingOrder; });
  // Meshes go first because the particles need their depth to be hidden behind them.
  DrawMeshes(cam, scene, renderers);
  DrawParticles(cam, systems);
  glUseProgram(0);
  return true;
}

// The glyph atlas on the GPU, sent again whenever it has changed (new glyphs, grown).
GLuint AtlasTexture(const UI::GlyphAtlas& atlas) {
  Gpu& g = G();
  // One texture name is kept for as long as the context lives, and its contents are replaced when
  // the atlas changes.
  if (!g.atlas) glGenTextures(1, &g.atlas);
  glBindTexture(GL_TEXTURE_2D, g.atlas);
  if (g.atlasSource != &atlas || g.atlasVersion != atlas.version()) {
    // Rows are one byte per texel without padding. The default alignment of 4 would read a row of
    // 510 bytes as 512 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.atlasSource = &atlas;
    g.atlasVersion = atlas.version();
  }
  return g.atlas;
}

// The texture an interface mesh samples; white when it names none or none can be had.
GLuint UiTexture(const UI::UIMesh& mesh) {
  // An atlas comes first, then a texture object, then a resource name. DrawInterface makes the
  // same atlas test to choose the coverage mode.
  if (mesh.atlas) return AtlasTexture(*mesh.atlas);
  GLuint name = 0;
  if (auto* tex = dynamic_cast<Texture2D*>(mesh.textureAsset.get()))
    name = tex->GLTexture();
  else if (auto* rt = dynamic_cast<RenderTexture*>(mesh.textureAsset.get()))
    name = GLRenderer::GLTexture(*rt);
  else if (!mesh.texture.empty())
    if (std::shared_ptr<Texture2D> tex = Texture2D::LoadResource(mesh.texture)) name = tex->GLTexture();
  return name ? name : G().white;
}

// The interface over everything the cameras drew: canvases back to front, no depth test.
void DrawInterface(int w, int h) {
  // A label that meets new glyphs can grow the shared atlas while the list is built, and the
  // labels built before it then hold texture coordinates for the old size: build it again.
  const UI::GlyphAtlas& atlas = UI::GlyphAtlas::Shared();
  const int atlasHeight = atlas.height();
  std::vector<UI::UIDrawItem> items = UI::CollectUIDrawList();
  // Growth is noticed by the height alone. The second pass meets glyphs the first has already
  // added, so its coordinates are made for the new size.
  if (atlas.height() != atlasHeight) items = UI::CollectUIDrawList();
  if (items.empty()) return;
  Gpu& g = G();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(g.uiProgram);
  // Positions are in Screen pixels with the origin at the bottom left. The viewport uses the
  // image's size, so the interface stretches to fill it where the two differ.
  Matrix4x4 proj = glm::ortho(0.0f, float(Screen::width()), 0.0f, float(Screen::height()), -1.0f, 1.0f);
  glUniformMatrix4fv(g.uUiProj, 1, GL_FALSE, &proj[0][0]);
  glUniform1i(g.uUiTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  for (const UI::UIDrawItem& item : items) {
    const UI::UIMesh& m = item.mesh;
    size_t count = m.indices.size() / 3 * 3;
    const size_t n = m.vertices.size();
    // Meshes with no whole triangle or with an index past their vertices are left out; the rest of
    // the interface is still drawn.
    if (count == 0 ||
        !std::all_of(m.indices.begin(), m.indices.begin() + long(count), [n](uint32_t i) { return i < n; }))
      continue;
    // Finding the texture may build a render target, which binds its framebuffer.
    GLuint tex = UiTexture(m);
    glBindFramebuffer(GL_FRAMEBUFFER, g.screenFbo);
    glViewport(0, 0, w, h);
    // Set again for each item together with framebuffer and viewport, so the draw does not depend
    // on what the texture lookup left behind.
    glUseProgram(g.uiProgram);
    glBindTexture(GL_TEXTURE_2D, tex);
    glUniform1i(g.uUiCoverage, m.atlas ? 1 : 0);
    // Canvas units times this factor are screen pixels: position 100 at factor 2 lands on pixel
    // 200.
    glUniform1f(g.uUiScale, item.scaleFactor);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(UI::UIVertex)), m.vertices.data(), GL_STREAM_DRAW);
    // Goes into uiIbo, which the vertex array bound above carries with it.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * sizeof(uint32_t)), m.indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  // Depth writes are switched back on for later drawing; the depth test stays off until
  // RenderCamera enables it.
  glDepthMask(GL_TRUE);
}

// Reads a rectangle as tightly packed RGBA, bottom row first as OpenGL counts. The caller has to
// keep the rectangle inside the framebuffer, and the read binding is left at 0.
void ReadFramebuffer(GLuint fbo, int x, int y, int w, int h, std::vector<Color32>& out) {
  out.assign(size_t(w) * size_t(h), Color32());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace

void GLRenderer::Attach(Scene& scene) {
  Scene* s = &scene;
  // The hook holds a plain pointer to the scene, so it must not run after the scene is gone.
  // Whether the frame succeeded is not passed on.
  scene.AddRenderHook([s] { RenderFrame(s); });
}

// Draws one full frame; a null scene means the current one. False means there was no scene, no
// working renderer or no screen image.
bool GLRenderer::RenderFrame(Scene* scene) {
  if (!scene) scene = Scene::Current();
  if (!scene || !Ready()) return false;
  // Comes after Ready() because deleting GPU objects needs the context.
  Purge();
  int w = 0, h = 0;
  if (!BindScreen(w, h)) return false;
  // What no camera covers is black.
  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<Camera*> cams;
  for (GameObject* root : scene->RootObjects()) {
    if (!root->activeInHierarchy()) continue;
    root->VisitHierarchy(false, [&](const GameObject* go) {
      for (auto& c : go->Components())
        if (auto cam = dynamic_cast<Camera*>(c.get()); cam && cam->enabled() && !cam->IsDestroyed())
          cams.push_back(cam);
      return true;
    });
  }
  // Lower depth is drawn first and ties keep hierarchy order. A camera that fills a texture needs
  // a lower depth than the one showing it for the picture to be this frame's.
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  // The result is ignored on purpose of the loop: one camera with an unusable target does not stop
  // the others.
  for (Camera* cam : cams) RenderCamera(*cam, *scene);
  // A camera with its own target leaves that framebuffer bound, so the screen image is bound again
  // before the interface.
  if (!BindScreen(w, h)) return false;
  DrawInterface(w, h);

  Gpu& g = G();
  g.drewFrame = true;
  if (GraphicsContext::HasWindow()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.screenFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination have the same size, so pixels are copied one to one with no
    // filtering.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Without a window nothing presents the frame, so nothing tells the driver it is done: a
  // software driver then keeps every frame's commands and uploads queued, and memory grows
  // with every repainted surface.
  if (!GraphicsContext::HasWindow()) glFlush();
  return true;
}

// Draws one camera outside the frame loop, in its own object's scene if it has an object. The
// interface is not drawn and nothing is copied to the window; the screen image changes only if the
// camera has no target.
bool GLRenderer::Render(Camera& camera) {
  Scene* scene = camera.gameObject() ? camera.gameObject()->scene() : Scene::Current();
  if (!scene || !Ready()) return false;
  bool ok = RenderCamera(camera, *scene);
  // Lets a later ReadPixels accept the screen image even though no full frame was drawn.
  if (ok && !camera.targetTexture) G().drewFrame = true;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

// Reads from the given target, else the live screen image, else the picture kept by ContextLost.
// The rectangle is cut to the image, and one that lies wholly outside succeeds with size 0. False
// means there is no picture, and out is then empty.
bool GLRenderer::ReadPixels(const RenderTexture* target, int x, int y, int width, int height,
                            std::vector<Color32>& out, int& outWidth, int& outHeight) {
  outWidth = outHeight = 0;
  out.clear();
  int fullW = 0, fullH = 0;
  GLuint fbo = 0;
  const Image* kept = nullptr;
  if (target) {
    if (!Ready()) return false;
    TargetEntry* t = TargetFor(*target);
    if (!t) return false;
    fbo = t->fbo;
    fullW = t->w;
    fullH = t->h;
  } else if (G().ready && G().drewFrame) {
    fbo = G().screenFbo;
    fullW = G().screenW;
    fullH = G().screenH;
  } else if (!KeptFrame().pixels.empty()) {
    kept = &KeptFrame();
    fullW = kept->width;
    fullH = kept->height;
  } else {
    return false;
  }
  // Both edges are clamped rather than the width: x -10 with width 30 gives columns 0 to 20, so 20
  // are returned and not 30.
  int x0 = std::clamp(x, 0, fullW), y0 = std::clamp(y, 0, fullH);
  int x1 = std::clamp(x + std::max(width, 0), 0, fullW), y1 = std::clamp(y + std::max(height, 0), 0, fullH);
  outWidth = x1 - x0;
  outHeight = y1 - y0;
  if (outWidth <= 0 || outHeight <= 0) {
    outWidth = outHeight = 0;
    return true;
  }
  if (kept) {
    // The kept picture lies in plain memory with rows fullW wide, so the rectangle is copied row
    // by row from its own start in each.
    out.resize(size_t(outWidth) * size_t(outHeight));
    for (int row = 0; row < outHeight; ++row)
      std::copy_n(kept->pixels.begin() + long(size_t(y0 + row) * size_t(fullW) + size_t(x0)), outWidth,
                  out.begin() + long(size_t(row) * size_t(outWidth)));
    return true;
  }
  ReadFramebuffer(fbo, x0, y0, outWidth, outHeight, out);
  return true;
}

bool GLRenderer::ReadScreen(Image& out) {
  int w = 0, h = 0;
  // Asks for far more than a screen holds and lets ReadPixels cut it to the real size, which comes
  // back in w and h.
  if (!ReadPixels(nullptr, 0, 0, 1 << 20, 1 << 20, out.pixels, w, h) || w == 0) return false;
  out.width = w;
  out.height = h;
  return true;
}

// Both ways of failing are logged here, so the caller needs no message of its own.
bool GLRenderer::SaveScreenshot(const std::string& path) {
  Image img;
  if (!ReadScreen(img)) {
    Log::Error("Cannot write the screenshot '" + path + "': no frame was drawn");
    return false;
  }
  std::string error;
  if (!Png::Save(path, img, error)) {
    Log::Error(error);
    return false;
  }
  Log::Info("Screenshot written to " + path);
  return true;
}

// The texture name behind a target, or 0 when it cannot be made. The call may build the target and
// change the framebuffer binding. The name changes when the target is rebuilt, so ask for it at
// each use instead of storing it.
unsigned GLRenderer::GLTexture(const RenderTexture& target) {
  if (!Ready()) return 0;
  TargetEntry* t = TargetFor(target);
  return t ? t->color : 0;
}

Color GLRenderer::AmbientLight() { return Ambient(); }
// Read again for each camera, so a new colour shows from the next one drawn.
void GLRenderer::SetAmbientLight(const Color& c) { Ambient() = c; }
const GLRenderer::Stats& GLRenderer::stats() { return MutableStats(); }

// Must run while the old context can still be read, since the last picture is fetched from it
// first. Afterwards the next Ready() builds everything again.
void GLRenderer::ContextLost() {
  Gpu& g = G();
  if (g.ready && g.drewFrame) {
    Image& kept = KeptFrame();
    // drewFrame is set, so this reads the framebuffer and not the kept image it is writing to. A
    // failed read leaves an empty image, which ReadPixels treats as no picture.
    if (!ReadScreen(kept)) kept = Image{};
  }
  // The names die with the context; nothing to delete.
  Gpu fresh;
  // Swapping in an empty state drops the caches, flags and names together, so no entry can carry
  // an old name into the next context.
  std::swap(g, fresh);
  Texture2D::ForgetGpuObjects();
}

}  // namespace Engine

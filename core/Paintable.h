#pragma once
// Paint lives in the vertex colours of a mesh: r, g, b are the paint, a its coverage. A surface
// takes soft splashes, counts the vertices in its target colour and fades the rest back.
//
// The results are those of the plain passes over every vertex; the work is not. A grid over
// the local vertex positions, built once, lets a splash visit only the vertices near it; the
// painted count is kept up to date vertex by vertex; the fade walks a list of the blocks of
// vertices it can still move, a whole block at a time; and uploads write only what changed
// while the mesh still holds the last upload. Direct writes to the public arrays or fields
// are noticed at the next operation, which then rebuilds what it derived (one pass, like the
// plain algorithm).
//
// Vertex order: at creation the surface renumbers its own mesh copy so that vertices lie in
// grid order (near ones together; the faces are renumbered with them and draw the same). A
// splash then reads and writes a few runs of memory instead of scattered words. `verts`,
// `vertColors` and the mesh copy all use the new numbers; vertex i was vertex OriginalIndex(i)
// of the mesh as loaded, and IndexOf(original) goes back. Code that keeps vertex numbers of
// the loaded mesh (saved paint, fixtures) goes through these two.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TrackedArray.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

// What the splash kernels take (defined beside them).
struct PaintSplashLanes;

class Paintable : public Engine::Component {
public:
  Engine::Ref<Engine::MeshFilter> mesh;
  Engine::Ref<Engine::MeshRenderer> renderer;
  bool ForceEvaporation = false;
  bool LockColor = false;

  TrackedArray<Engine::Vector3> verts;
  TrackedArray<Engine::Color32> vertColors;
  Engine::Color32 bgColor{255, 255, 255, 0};
  Engine::Color32 targetColor32{0, 0, 0, 0};
  float evapSpeed = 0;
  int32_t TotalVertexCount = 0;
  int32_t PaintedVertexCount = 0;

  void Fields(Engine::Archive& ar) override;

  void ApplyPaint(const Engine::Vector3& position, float innerRadius, float outerRadius,
                  const Engine::Color& color);
  void Fill(Engine::Color32 color);
  void UpdateTargetAndVertexColors(Engine::Color32 color);
  void SetTargetColor(const Engine::Color& color);
  void SetBGColor(const Engine::Color& color);
  static bool SameColor(Engine::Color32 a, Engine::Color32 b) { return a.SameColor(b); }

  // One frame of fading (the per-frame step; public so tools and tests can drive it).
  void Fade(float deltaTime);

  // How many vertices the next fade will visit (tools and benchmarks).
  size_t FadingVertexCount() const;

  // Between the surface's vertex numbers and those of the mesh as loaded (the same numbers
  // when the surface kept the mesh's order).
  uint32_t OriginalIndex(size_t i) const { return i < originalIndex.size() ? originalIndex[i] : uint32_t(i); }
  size_t IndexOf(uint32_t original) const { return original < indexOf.size() ? indexOf[original] : original; }
  // Whether the fade may use the processor's wider vector instructions when it has them;
  // tests turn this off to check the narrow kernels, which give the same bytes.
  static inline bool allowWideKernels = true;
  // The vector instructions the paint kernels run on here ("AVX2", "SSE2", "SIMD128" or
  // "scalar"), as allowWideKernels leaves them (benchmarks say which path they measured).
  static const char* KernelPath();

protected:
  void Awake() override;
  void Update() override;

private:
  struct GridEntry {
    Engine::Vector3 pos;
    uint32_t index;
  };
  struct SplashBatch;
  // The fade works on blocks of consecutive vertices (one cache line of colours). A listed
  // block may have stopped fading since (a splash painted it in the target colour); the fade
  // drops it when it gets there. Every block holding a vertex that fades is listed, once.
  static constexpr uint32_t kBlockShift = 4, kBlock = 1u << kBlockShift;
  // One frame's move of each channel toward the fade colour, for every byte value. `stepped`
  // when the moves are plain saturating steps (down by `down`, up by `up`, clamped at the
  // colour), which the block pass applies sixteen bytes at a time.
  struct FadeTable {
    bool valid = false;
    float maxDelta = 0;
    Engine::Color32 to;
    bool stepped = false;
    uint8_t down = 0, up = 0;
    uint8_t channel[4][256];
  };

  // Brings the derived state in line with the public fields before an operation.
  void Sync();
  // Sizes the grid for these points (the first n of them).
  void ShapeGrid(const std::vector<Engine::Vector3>& v, size_t n);
  size_t CellOf(const Engine::Vector3& p) const;
  // Cells are numbered tile by tile (cubes of kTile cells a side, x fastest within a tile and
  // among tiles), so that the cells near a point lie in a few stretches of memory.
  static constexpr int kTileShift = 3, kTile = 1 << kTileShift;
  size_t CellIndex(int x, int y, int z) const {
    const int m = kTile - 1;
    const size_t tile = size_t(x >> kTileShift) + tiles[0] * (size_t(y >> kTileShift) + tiles[1] * size_t(z >> kTileShift));
    return (tile << (3 * kTileShift)) + size_t(x & m) + size_t(kTile) * (size_t(y & m) + size_t(kTile) * size_t(z & m));
  }
  size_t CellCount() const { return tiles[0] * tiles[1] * tiles[2] << (3 * kTileShift); }
  void BuildGrid();
  // Renumbers the filter's fresh mesh copy into grid order.
  void Reorder(Engine::Mesh& own);
  void RebuildDerived();
  // The mesh's colour array when it still holds exactly our last upload, else null.
  Engine::Color32* Mirror();
  void Upload(bool mirrored);

  bool Counted(Engine::Color32 v) const {
    return v.a > 0 && (syncedTarget.a == 0 || v.SameColor(syncedTarget));
  }
  bool Fading(Engine::Color32 v) const {
    return v.a > 0 && (syncedForce || (syncedTarget.a != 0 && !v.SameColor(syncedTarget)));
  }
  void NoteFading(uint32_t i, Engine::Color32 v) {
    const uint32_t b = i >> kBlockShift;
    if (!blockListed[b] && Fading(v)) {
      fadeBlocks.push_back(b);
      blockListed[b] = 1;
    }
  }
  void FlushSplash(SplashBatch& batch, int count);
  // The splash over consecutive vertices [first, end), straight from `verts`.
  PaintSplashLanes PrepareLanes(const SplashBatch& batch, const Engine::Vector3& p, float R2) const;
  void SplashRun(PaintSplashLanes& lanes, SplashBatch& batch, size_t first, size_t end);
  // The same for vertices known to lie well inside the inner radius: full paint, no test.
  void SplashFill(PaintSplashLanes& lanes, SplashBatch& batch, size_t first, size_t end);
  // Hands the blocks a run marked on to the fade's list and the mesh's notes.
  void NoteRunBlocks(SplashBatch& batch, size_t first, size_t end, bool fades, bool mirrored);
  // Visits the rows of grid cells a splash reaches, a tile's part of a row at a time, in
  // memory order: onRow(cellStart of the row's first cell in the tile, first cell, last cell,
  // first and last cell wholly inside the inner ball; cells counted from that first one).
  template <class OnRow>
  void ScanRows(const Engine::Vector3& p, float R, float h, double reach, const int (&lo)[3], const int (&hi)[3],
                bool fill, OnRow& onRow);
  void PrepareFadeTable(float maxDelta, Engine::Color32 to);

  // cellStart[c]..cellStart[c + 1] are the vertices of cell c: in `verts` itself when the
  // vertices lie in grid order (gridDirect), else in gridEntries, sorted by cell.
  std::vector<GridEntry> gridEntries;
  std::vector<uint32_t> cellStart;
  size_t gridCount = 0;  // vertices the grid holds
  bool gridDirect = false;
  std::vector<uint32_t> originalIndex, indexOf;  // empty: the loaded mesh's order
  Engine::Vector3 gridMin{0, 0, 0};
  double cellInv = 1, cellSize = 1;
  std::vector<double> slabNear, slabFar;  // a splash's scratch: per y and z slab of cells
  // Per row of cells along x: its first occupied cell and its last one (above 0xFFFF when
  // empty), so that a splash touches no cell table of a row it would find nothing in.
  std::vector<uint32_t> rowSpan;
  std::vector<float> positionBlocks;  // the positions in blocks of eight x, y, z (wide kernels)
  int dims[3] = {1, 1, 1};
  size_t tiles[3] = {1, 1, 1};  // tiles along each axis (the last ones may stick out of the grid)

  int32_t liveCount = 0;  // vertices counted as painted right now
  std::vector<uint32_t> fadeBlocks;
  std::vector<uint8_t> blockListed;
  FadeTable fadeTable;
  Engine::Color32 syncedTarget{0, 0, 0, 0};
  bool syncedForce = false;
  bool derivedValid = false;

  std::weak_ptr<Engine::Mesh> uploadedTo;
  uint64_t uploadedVersion = 0;
  const Engine::Color32* uploadedData = nullptr;
  bool meshHoldsUpload = false;
};

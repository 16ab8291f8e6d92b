#include "core/Paintable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/PaintController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(Paintable, "Paintable");

namespace {

// About this many vertices per grid cell on average over the bounding box.
constexpr double kVertsPerCell = 2;
// Vertices inside a splash are gathered in batches of this many before they are painted.
constexpr int kSplashBatch = 64;

// Exactly the move of MoveTowards, then the truncation toward zero of the plain fade.
inline uint8_t FadeStep(uint8_t from, uint8_t to, float maxDelta) {
  const float current = float(from), target = float(to);
  const float f = std::abs(target - current) <= maxDelta ? target
                                                         : current + (target > current ? maxDelta : -maxDelta);
  return uint8_t(int(f));
}

// Colours as one 32-bit word: whole-word loads and stores keep the kernels free of byte
// stores read back as words.
static_assert(sizeof(Color32) == 4 && std::endian::native == std::endian::little);
constexpr uint32_t kRgb = 0x00FFFFFFu;
inline uint32_t Load(const Color32* c) {
  uint32_t w;
  std::memcpy(&w, c, 4);
  return w;
}
inline void Store(Color32* c, uint32_t w) { std::memcpy(static_cast<void*>(c), &w, 4); }
inline uint32_t Word(Color32 c) { return std::bit_cast<uint32_t>(c); }

// floor and ceil for values well inside int's range: the library's calls are not inlined
// where the processor has no rounding instruction (x86-64's baseline).
inline int FloorInt(double x) {
  const int i = int(x);
  return i - int(double(i) > x);
}
inline int CeilInt(double x) { return -FloorInt(-x); }

#if defined(__SSE2__)
// FloorInt of two values at once (in the two low lanes).
inline __m128i Floor2(__m128d x) {
  const __m128i i = _mm_cvttpd_epi32(x);
  const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(i), x));
  return _mm_add_epi32(i, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 3, 2, 0)));
}
#endif

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What the fade of one frame needs, in words.
struct FadeRule {
  uint32_t bgRgb, targetRgb;
  bool force, noTarget;
  bool Counted(uint32_t w) const { return (w >> 24) != 0 && (noTarget || (w & kRgb) == targetRgb); }
  bool Fading(uint32_t w) const { return (w >> 24) != 0 && (force || (!noTarget && (w & kRgb) != targetRgb)); }
};

// One vertex through the channel tables; returns its new colour.
inline uint32_t FadeOne(uint32_t v, const uint8_t (&tab)[4][256], uint32_t bgRgb) {
  uint32_t next = uint32_t(tab[0][v & 255]) | uint32_t(tab[1][(v >> 8) & 255]) << 8 |
                  uint32_t(tab[2][(v >> 16) & 255]) << 16 | uint32_t(tab[3][v >> 24]) << 24;
  if ((next & kRgb) == bgRgb) next &= kRgb;
  return next;
}

// The fade of vertices [first, end) one by one. Returns whether any of them still fades.
bool FadeRange(Color32* colors, Color32* mirror, size_t first, size_t end, const FadeRule& rule,
               const uint8_t (&tab)[4][256], int32_t& delta) {
  bool still = false;
  for (size_t i = first; i < end; ++i) {
    const uint32_t v = Load(colors + i);
    if (!rule.Fading(v)) continue;
    const uint32_t next = FadeOne(v, tab, rule.bgRgb);
    Store(colors + i, next);
    if (mirror) Store(mirror + i, next);
    delta += int32_t(rule.Counted(next)) - int32_t(rule.Counted(v));
    still |= rule.Fading(next);
  }
  return still;
}

#if defined(__SSE2__)
// Counts after minus counts before over one block of sixteen, from its old colours.
int32_t BlockDelta(const uint32_t* old, const Color32* now, const FadeRule& rule) {
  int32_t d = 0;
  for (int j = 0; j < 16; ++j) d += int32_t(rule.Counted(Load(now + j))) - int32_t(rule.Counted(old[j]));
  return d;
}

// The fade of the listed blocks when every channel's move is a saturating step: moving down
// by `down` without passing the colour and up by `up` without passing it is
// max(x - down, min(x + up, to)) on bytes, sixteen at a time. Blocks at or past `fullBlocks`
// (the short last one) go one vertex at a time. A block leaves the list when a pass finds
// nothing in it that moves, so a block that stops moving is visited once more. Without
// forcing, the painted count can only change where moved paint lands on the target colour,
// which is rare: that block alone is recounted. Returns how many blocks stay listed.
template <bool kForce, bool kNoTarget, bool kMirror>
size_t FadeBlocksStepped(uint32_t* list, size_t count, uint8_t* listed, size_t fullBlocks, size_t n,
                         Color32* colors, Color32* mirror, uint8_t down8, uint8_t up8, uint32_t toWord,
                         const FadeRule& rule, const uint8_t (&tab)[4][256], int32_t& delta) {
  constexpr bool kRecount = !kForce && !kNoTarget;
  const __m128i rgb = _mm_set1_epi32(int(kRgb)), alpha = _mm_set1_epi32(int(~kRgb));
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  const __m128i down = _mm_set1_epi8(char(down8)), up = _mm_set1_epi8(char(up8)), to = _mm_set1_epi32(int(toWord));
  const __m128i bg = _mm_set1_epi32(int(rule.bgRgb)), target = _mm_set1_epi32(int(rule.targetRgb));
  __m128i change = zero;  // per lane, counted before minus counted after
  size_t kept = 0;
  int32_t d = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t blk = list[k];
    const size_t first = size_t(blk) << 4;
    bool moving;
    if (blk >= fullBlocks) {
      moving = FadeRange(colors, mirror, first, std::min(first + 16, n), rule, tab, d);
    } else {
      __m128i* p = reinterpret_cast<__m128i*>(colors + first);
      __m128i* m = kMirror ? reinterpret_cast<__m128i*>(mirror + first) : nullptr;
      alignas(16) uint32_t old[16];
      __m128i idle = ones, landed = zero;
      for (int q = 0; q < 4; ++q) {
        const __m128i v = _mm_loadu_si128(p + q);
        const __m128i bare = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero);
        const __m128i on = _mm_cmpeq_epi32(_mm_and_si128(v, rgb), target);
        const __m128i keep = kForce ? bare : kNoTarget ? ones : _mm_or_si128(bare, on);
        __m128i next = _mm_max_epu8(_mm_subs_epu8(v, down), _mm_min_epu8(_mm_adds_epu8(v, up), to));
        const __m128i nextRgb = _mm_and_si128(next, rgb);
        // Paint back at the background's colour is bare at once.
        next = _mm_andnot_si128(_mm_and_si128(_mm_cmpeq_epi32(nextRgb, bg), alpha), next);
        const __m128i out = _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, next));
        _mm_storeu_si128(p + q, out);
        if (kMirror) _mm_storeu_si128(m + q, out);
        idle = _mm_and_si128(idle, keep);
        if (kRecount) {
          _mm_store_si128(reinterpret_cast<__m128i*>(old) + q, v);
          landed = _mm_or_si128(landed, _mm_andnot_si128(keep, _mm_cmpeq_epi32(nextRgb, target)));
        } else {
          const __m128i nextBare = _mm_cmpeq_epi32(_mm_and_si128(next, alpha), zero);
          const __m128i before = _mm_andnot_si128(bare, kNoTarget ? ones : on);
          const __m128i after = _mm_andnot_si128(nextBare, kNoTarget ? ones : _mm_cmpeq_epi32(nextRgb, target));
          change = _mm_add_epi32(change, _mm_andnot_si128(keep, _mm_sub_epi32(after, before)));
        }
      }
      if (kRecount && _mm_movemask_epi8(landed) != 0) d += BlockDelta(old, colors + first, rule);
      moving = _mm_movemask_epi8(idle) != 0xFFFF;
    }
    if (moving)
      list[kept++] = blk;
    else
      listed[blk] = 0;
  }
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), change);
  delta += d - (lanes[0] + lanes[1] + lanes[2] + lanes[3]);
  return kept;
}

// The same pass eight lanes at a time, for processors that have AVX2 (chosen at run time; the
// results are the same bytes). Written out again: lambdas would not take its instruction set.
template <bool kForce, bool kNoTarget, bool kMirror>
__attribute__((target("avx2"))) size_t FadeBlocksSteppedWide(
    uint32_t* list, size_t count, uint8_t* listed, size_t fullBlocks, size_t n, Color32* colors,
    Color32* mirror, uint8_t down8, uint8_t up8, uint32_t toWord, const FadeRule& rule,
    const uint8_t (&tab)[4][256], int32_t& delta) {
  constexpr bool kRecount = !kForce && !kNoTarget;
  const __m256i rgb = _mm256_set1_epi32(int(kRgb)), alpha = _mm256_set1_epi32(int(~kRgb));
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
  const __m256i down = _mm256_set1_epi8(char(down8)), up = _mm256_set1_epi8(char(up8));
  const __m256i to = _mm256_set1_epi32(int(toWord));
  const __m256i bg = _mm256_set1_epi32(int(rule.bgRgb)), target = _mm256_set1_epi32(int(rule.targetRgb));
  __m256i change = zero;
  size_t kept = 0;
  int32_t d = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t blk = list[k];
    const size_t first = size_t(blk) << 4;
    bool moving;
    if (blk >= fullBlocks) {
      moving = FadeRange(colors, mirror, first, std::min(first + 16, n), rule, tab, d);
    } else {
      __m256i* p = reinterpret_cast<__m256i*>(colors + first);
      __m256i* m = kMirror ? reinterpret_cast<__m256i*>(mirror + first) : nullptr;
      alignas(32) uint32_t old[16];
      __m256i idle = ones, landed = zero;
      for (int q = 0; q < 2; ++q) {
        const __m256i v = _mm256_loadu_si256(p + q);
        const __m256i bare = _mm256_cmpeq_epi32(_mm256_and_si256(v, alpha), zero);
        const __m256i on = _mm256_cmpeq_epi32(_mm256_and_si256(v, rgb), target);
        const __m256i keep = kForce ? bare : kNoTarget ? ones : _mm256_or_si256(bare, on);
        __m256i next = _mm256_max_epu8(_mm256_subs_epu8(v, down), _mm256_min_epu8(_mm256_adds_epu8(v, up), to));
        const __m256i nextRgb = _mm256_and_si256(next, rgb);
        next = _mm256_andnot_si256(_mm256_and_si256(_mm256_cmpeq_epi32(nextRgb, bg), alpha), next);
        const __m256i out = _mm256_blendv_epi8(next, v, keep);
        _mm256_storeu_si256(p + q, out);
        if (kMirror) _mm256_storeu_si256(m + q, out);
        idle = _mm256_and_si256(idle, keep);
        if (kRecount) {
          _mm256_store_si256(reinterpret_cast<__m256i*>(old) + q, v);
          landed = _mm256_or_si256(landed, _mm256_andnot_si256(keep, _mm256_cmpeq_epi32(nextRgb, target)));
        } else {
          const __m256i nextBare = _mm256_cmpeq_epi32(_mm256_and_si256(next, alpha), zero);
          const __m256i before = _mm256_andnot_si256(bare, kNoTarget ? ones : on);
          const __m256i after =
              _mm256_andnot_si256(nextBare, kNoTarget ? ones : _mm256_cmpeq_epi32(nextRgb, target));
          change = _mm256_add_epi32(change, _mm256_andnot_si256(keep, _mm256_sub_epi32(after, before)));
        }
      }
      if (kRecount && !_mm256_testz_si256(landed, landed)) d += BlockDelta(old, colors + first, rule);
      moving = _mm256_movemask_epi8(idle) != -1;
    }
    if (moving)
      list[kept++] = blk;
    else
      listed[blk] = 0;
  }
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), change);
  int32_t sum = 0;
  for (int32_t l : lanes) sum += l;
  delta += d - sum;
  return kept;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool PositionBlocksPay() { return HasAvx2(); }

#endif

}  // namespace

// What a splash over a run of consecutive vertices needs.
struct PaintSplashLanes {
  const Vector3* v;
  Color32* colors;
  Color32* mirror;
  uint8_t* listed;  // per block of 16: bit 2 where fading paint landed, bit 4 where written
  const float* blocks;  // the positions in blocks of eight (x, y, z), for the wide kernel
  size_t fullBlocks;    // blocks of eight the colours fill whole
  float px, py, pz, R2, h, h2, ring, scale, eps;
  bool exactRing, noTarget, paintCounts, paintFades, wide;
  uint32_t rgb, paintAlpha, targetRgb;
};

namespace {

#if defined(__wasm_simd128__)
#include "core/PaintableSimd128.inl"
#endif

#if defined(__SSE2__)
// The splash four vertices at a time, straight from the positions: the same operations in the
// same order as one at a time, so the same bytes. The fall-off comes from a refined
// reciprocal square root and one multiplication; only when it lands near a whole step, where
// truncation could tell the two apart, is the group done again with the correctly rounded root
// and division. A group may reach back before `i` (its lanes there are left alone), never
// before the array's start: returns where it stopped, `end` unless the array is shorter
// than a group.
size_t SplashLanesNarrow(const PaintSplashLanes& k, size_t i, size_t end, int32_t& delta) {
  const __m128 px = _mm_set1_ps(k.px), py = _mm_set1_ps(k.py), pz = _mm_set1_ps(k.pz);
  const __m128 r2v = _mm_set1_ps(k.R2), h2v = _mm_set1_ps(k.h2), hv = _mm_set1_ps(k.h), rv = _mm_set1_ps(k.ring);
  const __m128 k255 = _mm_set1_ps(255.0f), fzero = _mm_setzero_ps();
  const __m128 k1_5 = _mm_set1_ps(1.5f), khalf = _mm_set1_ps(0.5f), signBit = _mm_set1_ps(-0.0f);
  const __m128 scale = _mm_set1_ps(k.scale), epsV = _mm_set1_ps(k.eps);
  const __m128i rgbv = _mm_set1_epi32(int(k.rgb)), paintA = _mm_set1_epi32(int(k.paintAlpha));
  const __m128i full = _mm_set1_epi32(255), zero = _mm_setzero_si128();
  const __m128i maskRgb = _mm_set1_epi32(int(kRgb)), target = _mm_set1_epi32(int(k.targetRgb));
  const __m128i paintCountsV = _mm_set1_epi32(k.paintCounts ? -1 : 0);
  const __m128i noTargetV = _mm_set1_epi32(k.noTarget ? -1 : 0);
  const bool ringOn = k.ring > 0;
  const __m128i laneIdx = _mm_setr_epi32(0, 1, 2, 3);
  __m128i change = zero;  // per lane, counted after minus counted before (as -1 masks)
  while (i < end) {
    // A short last group is the four ending at `end`, with the lanes done already left out.
    size_t at = i;
    __m128i valid = _mm_set1_epi32(-1);
    if (i + 4 > end) {
      if (end < 4) break;
      at = end - 4;
      valid = _mm_cmpgt_epi32(laneIdx, _mm_set1_epi32(int(i - at) - 1));
    }
    i = at + 4;
    const float* f = &k.v[at].x;
    const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
    // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3 -> x, y, z of the four.
    const __m128 x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                                    _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                                    _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 dx = _mm_sub_ps(x, px), dy = _mm_sub_ps(y, py), dz = _mm_sub_ps(z, pz);
    const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    const __m128i in = _mm_and_si128(valid, _mm_castps_si128(_mm_cmple_ps(d2, r2v)));
    if (_mm_movemask_epi8(in) == 0) continue;
    const __m128i inner = _mm_castps_si128(_mm_cmplt_ps(d2, h2v));
    const __m128i ringLanes = _mm_andnot_si128(inner, in);
    __m128i m = zero;
    if (ringOn && _mm_movemask_epi8(ringLanes) != 0) {
      __m128 mf;
      bool exact = k.exactRing;
      if (!exact) {
        __m128 r = _mm_rsqrt_ps(d2);
        r = _mm_mul_ps(r, _mm_sub_ps(k1_5, _mm_mul_ps(_mm_mul_ps(khalf, d2), _mm_mul_ps(r, r))));
        mf = _mm_sub_ps(k255, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, r), hv), scale));
        const __m128 off = _mm_andnot_ps(signBit, _mm_sub_ps(mf, _mm_cvtepi32_ps(_mm_cvtps_epi32(mf))));
        // NaN (a zero or tiny distance) counts as near.
        const __m128i sure = _mm_castps_si128(_mm_cmpge_ps(off, epsV));
        exact = _mm_movemask_epi8(_mm_andnot_si128(sure, ringLanes)) != 0;
      }
      if (exact) mf = _mm_sub_ps(k255, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(_mm_sqrt_ps(d2), hv), k255), rv));
      // Clamped before the conversion (a hairline ring puts inner vertices far out of range).
      mf = _mm_min_ps(_mm_max_ps(mf, fzero), k255);
      m = _mm_cvttps_epi32(mf);
    }
    __m128i* cp = reinterpret_cast<__m128i*>(k.colors + at);
    const __m128i old = _mm_loadu_si128(cp);
    const __m128i oldA = _mm_srli_epi32(old, 24);
    const __m128i thicker = _mm_cmpgt_epi32(oldA, m);  // m below the old coverage: paint's alpha
    __m128i alphaV = _mm_or_si128(_mm_and_si128(thicker, paintA), _mm_andnot_si128(thicker, m));
    alphaV = _mm_or_si128(_mm_and_si128(inner, full), _mm_andnot_si128(inner, alphaV));
    const __m128i next = _mm_or_si128(rgbv, _mm_slli_epi32(alphaV, 24));
    const __m128i out = _mm_or_si128(_mm_and_si128(in, next), _mm_andnot_si128(in, old));
    _mm_storeu_si128(cp, out);
    if (k.mirror) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(k.mirror + at), out);
      // The mesh is told which blocks changed: those of the first and last lane written.
      const unsigned bits = unsigned(_mm_movemask_ps(_mm_castsi128_ps(in)));
      k.listed[(at + size_t(std::countr_zero(bits))) >> 4] |= 4;
      k.listed[(at + size_t(31 - std::countl_zero(bits))) >> 4] |= 4;
    }
    const __m128i painted = _mm_andnot_si128(_mm_cmpeq_epi32(alphaV, zero), in);  // in, alpha > 0
    const __m128i before = _mm_and_si128(
        in, _mm_andnot_si128(_mm_cmpeq_epi32(oldA, zero),
                             _mm_or_si128(noTargetV, _mm_cmpeq_epi32(_mm_and_si128(old, maskRgb), target))));
    change = _mm_add_epi32(change, _mm_sub_epi32(_mm_and_si128(painted, paintCountsV), before));
    if (k.paintFades) {
      // The four span at most two blocks: those of the first and last painted lane.
      const unsigned bits = unsigned(_mm_movemask_ps(_mm_castsi128_ps(painted)));
      if (bits) {
        k.listed[(at + size_t(std::countr_zero(bits))) >> 4] |= 2;
        k.listed[(at + size_t(31 - std::countl_zero(bits))) >> 4] |= 2;
      }
    }
  }
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), change);
  delta -= lanes[0] + lanes[1] + lanes[2] + lanes[3];
  return i;
}

// The same eight at a time, for processors that have AVX2 (chosen at run time; the same
// bytes). Positions come from the surface's copy in blocks of eight (x, y, z of eight
// vertices each): no shuffles. Groups are the blocks themselves, so each lies in one block
// of sixteen colours and marks it once; the first and last group of a run leave out the
// lanes outside it (their colours are stored back as they were). No fused multiply-add
// anywhere: the distance must round as the plain algorithm's does. The root and division
// are the correctly rounded ones: a quick estimate checked against the whole steps costs more
// at eight lanes than the divider does.
struct WideSplash {
  __m256 px, py, pz, r2, h2, h, ring, k255;
  __m256i rgb, paintA, target, maskRgb, full;
};

template <bool kMirror, bool kTarget, bool kCounts, bool kFades, bool kRing>
__attribute__((target("avx2"), always_inline)) inline void WideGroup(const float* block, Color32* colors,
                                                                      Color32* mirror, uint8_t* listed,
                                                                      const WideSplash& w, size_t at, __m256i valid,
                                                                      __m256i& acc) {
  const __m256 dx = _mm256_sub_ps(_mm256_loadu_ps(block), w.px);
  const __m256 dy = _mm256_sub_ps(_mm256_loadu_ps(block + 8), w.py);
  const __m256 dz = _mm256_sub_ps(_mm256_loadu_ps(block + 16), w.pz);
  const __m256 d2 = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), _mm256_mul_ps(dz, dz));
  const __m256i in = _mm256_and_si256(valid, _mm256_castps_si256(_mm256_cmp_ps(d2, w.r2, _CMP_LE_OQ)));
  if (_mm256_testz_si256(in, in)) return;
  const __m256i inner = _mm256_castps_si256(_mm256_cmp_ps(d2, w.h2, _CMP_LT_OQ));
  __m256i m = w.full;
  // Groups wholly inside the inner radius need no fall-off.
  if (kRing && !_mm256_testc_si256(inner, in)) {
    __m256 mf = _mm256_sub_ps(w.k255, _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_sqrt_ps(d2), w.h), w.k255), w.ring));
    // Clamped before the conversion (a hairline ring puts inner vertices far out of range).
    mf = _mm256_min_ps(_mm256_max_ps(mf, _mm256_setzero_ps()), w.k255);
    m = _mm256_blendv_epi8(_mm256_cvttps_epi32(mf), w.full, inner);
  } else if (!kRing) {
    m = _mm256_and_si256(inner, w.full);
  }
  __m256i* cp = reinterpret_cast<__m256i*>(colors + at);
  const __m256i old = _mm256_loadu_si256(cp);
  const __m256i oldA = _mm256_srli_epi32(old, 24);
  const __m256i alpha = _mm256_blendv_epi8(m, w.paintA, _mm256_cmpgt_epi32(oldA, m));  // below the old: paint's
  const __m256i out = _mm256_blendv_epi8(old, _mm256_or_si256(w.rgb, _mm256_slli_epi32(alpha, 24)), in);
  _mm256_storeu_si256(cp, out);
  if constexpr (kMirror) _mm256_storeu_si256(reinterpret_cast<__m256i*>(mirror + at), out);
  // Counted before (alpha above 0, the target's colour) and after (painted, in a colour that
  // counts): the sum of before minus after as -1 masks is after minus before.
  const __m256i zero = _mm256_setzero_si256();
  __m256i before = _mm256_andnot_si256(_mm256_cmpeq_epi32(oldA, zero), in);
  if constexpr (kTarget) before = _mm256_and_si256(before, _mm256_cmpeq_epi32(_mm256_and_si256(old, w.maskRgb), w.target));
  const __m256i painted = _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, zero), in);
  acc = _mm256_add_epi32(acc, before);
  if constexpr (kCounts) acc = _mm256_sub_epi32(acc, painted);
  uint8_t mark = kMirror ? 4 : 0;
  if (kFades && !_mm256_testz_si256(painted, painted)) mark |= 2;
  if (mark) listed[at >> 4] |= mark;
}

template <bool kMirror, bool kTarget, bool kCounts, bool kFades, bool kRing>
__attribute__((target("avx2"))) size_t WideRun(const PaintSplashLanes& k, size_t i, size_t end, int32_t& delta) {
  WideSplash w;
  w.px = _mm256_set1_ps(k.px);
  w.py = _mm256_set1_ps(k.py);
  w.pz = _mm256_set1_ps(k.pz);
  w.r2 = _mm256_set1_ps(k.R2);
  w.h2 = _mm256_set1_ps(k.h2);
  w.h = _mm256_set1_ps(k.h);
  w.ring = _mm256_set1_ps(k.ring);
  w.k255 = _mm256_set1_ps(255.0f);
  w.rgb = _mm256_set1_epi32(int(k.rgb));
  w.paintA = _mm256_set1_epi32(int(k.paintAlpha));
  w.target = _mm256_set1_epi32(int(k.targetRgb));
  w.maskRgb = _mm256_set1_epi32(int(kRgb));
  w.full = _mm256_set1_epi32(255);
  const float* blocks = k.blocks;
  Color32* const colors = k.colors;
  Color32* const mirror = k.mirror;
  uint8_t* const listed = k.listed;
  const __m256i laneIdx = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), all = _mm256_set1_epi32(-1);
  __m256i acc = _mm256_setzero_si256();
  // Only whole blocks of the colour array: the few vertices past the last one are the caller's.
  const size_t stop = std::min(end, k.fullBlocks * 8);
  size_t at = i & ~size_t(7);
  if (at < i && at + 8 <= k.fullBlocks * 8) {
    // The first group reaches back to its block's start; its lanes before i are left alone.
    __m256i valid = _mm256_cmpgt_epi32(laneIdx, _mm256_set1_epi32(int(i - at) - 1));
    if (at + 8 > end) valid = _mm256_and_si256(valid, _mm256_cmpgt_epi32(_mm256_set1_epi32(int(end - at)), laneIdx));
    WideGroup<kMirror, kTarget, kCounts, kFades, kRing>(blocks + 3 * at, colors, mirror, listed, w, at, valid, acc);
    at += 8;
  } else if (at < i) {
    at = i;  // a run in the last, short block
  }
  for (; at + 8 <= stop; at += 8)
    WideGroup<kMirror, kTarget, kCounts, kFades, kRing>(blocks + 3 * at, colors, mirror, listed, w, at, all, acc);
  if (at < stop) {
    // The last group reaches on to its block's end; its lanes from `end` on are left alone.
    WideGroup<kMirror, kTarget, kCounts, kFades, kRing>(blocks + 3 * at, colors, mirror, listed, w, at,
                                                        _mm256_cmpgt_epi32(_mm256_set1_epi32(int(end - at)), laneIdx), acc);
    at = end;
  }
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  for (int32_t l : lanes) delta += l;
  return std::min(at, end);
}

size_t SplashLanesWide(const PaintSplashLanes& k, size_t i, size_t end, int32_t& delta) {
  // The paint's colour decides whether painted vertices count or fade; the mirror and the
  // ring are the same for the whole splash: one loop for each.
  const bool ring = k.ring > 0;
#define VERMELO_WIDE(M, T, C, F)                                                                       \
  return ring ? WideRun<M, T, C, F, true>(k, i, end, delta) : WideRun<M, T, C, F, false>(k, i, end, delta)
  const bool target = !k.noTarget;
  if (k.mirror) {
    if (!target) {
      if (k.paintFades) VERMELO_WIDE(true, false, true, true);
      VERMELO_WIDE(true, false, true, false);
    }
    if (!k.paintCounts) VERMELO_WIDE(true, true, false, true);
    if (k.paintFades) VERMELO_WIDE(true, true, true, true);
    VERMELO_WIDE(true, true, true, false);
  }
  if (!target) {
    if (k.paintFades) VERMELO_WIDE(false, false, true, true);
    VERMELO_WIDE(false, false, true, false);
  }
  if (!k.paintCounts) VERMELO_WIDE(false, true, false, true);
  if (k.paintFades) VERMELO_WIDE(false, true, true, true);
  VERMELO_WIDE(false, true, true, false);
#undef VERMELO_WIDE
}

// Vertices that all take `word` (full coverage): stores it and returns counted after minus
// counted before. Four or eight at a time; the caller does the few left at the end.
size_t FillNarrow(Color32* colors, Color32* mirror, size_t i, size_t end, uint32_t word, const FadeRule& rule,
                  bool paintCounts, int32_t& delta) {
  const __m128i w = _mm_set1_epi32(int(word)), maskRgb = _mm_set1_epi32(int(kRgb));
  const __m128i target = _mm_set1_epi32(int(rule.targetRgb)), zero = _mm_setzero_si128();
  const __m128i anyRgb = _mm_set1_epi32(rule.noTarget ? -1 : 0);
  __m128i before = zero;  // per lane, minus the vertices counted before
  size_t n = 0;
  for (; i + 4 <= end; i += 4, n += 4) {
    __m128i* cp = reinterpret_cast<__m128i*>(colors + i);
    const __m128i old = _mm_loadu_si128(cp);
    const __m128i bare = _mm_cmpeq_epi32(_mm_srli_epi32(old, 24), zero);
    const __m128i on = _mm_or_si128(anyRgb, _mm_cmpeq_epi32(_mm_and_si128(old, maskRgb), target));
    before = _mm_add_epi32(before, _mm_andnot_si128(bare, on));
    _mm_storeu_si128(cp, w);
    if (mirror) _mm_storeu_si128(reinterpret_cast<__m128i*>(mirror + i), w);
  }
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), before);
  delta += (paintCounts ? int32_t(n) : 0) + lanes[0] + lanes[1] + lanes[2] + lanes[3];
  return i;
}

__attribute__((target("avx2"))) size_t FillWide(Color32* colors, Color32* mirror, size_t i, size_t end,
                                                 uint32_t word, const FadeRule& rule, bool paintCounts,
                                                 int32_t& delta) {
  const __m256i w = _mm256_set1_epi32(int(word)), maskRgb = _mm256_set1_epi32(int(kRgb));
  const __m256i target = _mm256_set1_epi32(int(rule.targetRgb)), zero = _mm256_setzero_si256();
  const __m256i anyRgb = _mm256_set1_epi32(rule.noTarget ? -1 : 0);
  __m256i before = zero;
  size_t n = 0;
  for (; i + 8 <= end; i += 8, n += 8) {
    __m256i* cp = reinterpret_cast<__m256i*>(colors + i);
    const __m256i old = _mm256_loadu_si256(cp);
    const __m256i bare = _mm256_cmpeq_epi32(_mm256_srli_epi32(old, 24), zero);
    const __m256i on = _mm256_or_si256(anyRgb, _mm256_cmpeq_epi32(_mm256_and_si256(old, maskRgb), target));
    before = _mm256_add_epi32(before, _mm256_andnot_si256(bare, on));
    _mm256_storeu_si256(cp, w);
    if (mirror) _mm256_storeu_si256(reinterpret_cast<__m256i*>(mirror + i), w);
  }
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), before);
  int32_t sum = 0;
  for (int32_t l : lanes) sum += l;
  delta += (paintCounts ? int32_t(n) : 0) + sum;
  return i;
}
#endif

}  // namespace

// The vertices of one splash waiting to be painted, with what painting them needs.
struct Paintable::SplashBatch {
  uint32_t index[kSplashBatch];
  alignas(16) float d2[kSplashBatch];
  alignas(16) int32_t m[kSplashBatch];
  Color32* colors;
  Color32* mirror;
  Mesh* mesh;  // the mirror's, told what changed
  float h, h2, ring;
  uint32_t paint;
  FadeRule rule;
  int32_t delta = 0;
};

void Paintable::Fields(Archive& ar) {
  ar("mesh", mesh);
  ar("renderer", renderer);
  ar("ForceEvaporation", ForceEvaporation);
  ar("LockColor", LockColor);
}

void Paintable::Awake() {
  if (!mesh) mesh = GetComponent<MeshFilter>();
  if (!renderer) renderer = GetComponent<MeshRenderer>();
  PaintController* pc = PaintController::Instance();
  if (renderer && pc && pc->paintMaterial) renderer->SetSharedMaterial(pc->paintMaterial);
  evapSpeed = pc ? pc->EvaporationSpeed() : 0;
  verts.items.clear();
  originalIndex.clear();
  indexOf.clear();
  if (mesh && mesh->sharedMesh()) {
    // Only a copy made for this surface is renumbered: a mesh someone handed the filter as its
    // own keeps the numbers they know it by.
    const bool fresh = !mesh->HasOwnMesh();
    const auto& own = mesh->mesh();
    if (fresh) Reorder(*own);
    verts.items = own->vertices;
  }
  vertColors.items.assign(verts.items.size(), Color32(0, 0, 0, 0));
  TotalVertexCount = int32_t(verts.items.size());
  verts.written = vertColors.written = true;
  Sync();
}

void Paintable::Reorder(Mesh& own) {
  const std::vector<Vector3>& v = own.vertices;
  const size_t n = v.size();
  if (n < 2) return;
  ShapeGrid(v, n);
  // A counting sort by cell; within a cell the loaded order stays.
  const size_t cellCount = CellCount();
  std::vector<uint32_t> cellOfVertex(n), start(cellCount + 1, 0);
  bool sorted = true;
  for (size_t i = 0; i < n; ++i) {
    cellOfVertex[i] = uint32_t(CellOf(v[i]));
    ++start[cellOfVertex[i] + 1];
    sorted &= i == 0 || cellOfVertex[i] >= cellOfVertex[i - 1];
  }
  if (sorted) return;
  for (size_t c = 0; c < cellCount; ++c) start[c + 1] += start[c];
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[start[cellOfVertex[i]]++] = uint32_t(i);
  if (!own.ReorderVertices(order)) return;
  indexOf.resize(n);
  for (size_t i = 0; i < n; ++i) indexOf[order[i]] = uint32_t(i);
  originalIndex = std::move(order);
}

void Paintable::Sync() {
  const size_t paintable = std::min(verts.items.size(), vertColors.items.size());
  if (verts.written || gridCount != paintable) {
    BuildGrid();
    verts.written = false;
    derivedValid = false;
  }
  if (vertColors.written) {
    vertColors.written = false;
    derivedValid = false;
    meshHoldsUpload = false;
  }
  if (!derivedValid || !(targetColor32 == syncedTarget) || ForceEvaporation != syncedForce)
    RebuildDerived();
}

void Paintable::ShapeGrid(const std::vector<Vector3>& v, size_t n) {
  Vector3 lo(INFINITY), hi(-INFINITY);
  for (size_t i = 0; i < n; ++i)
    if (Finite(v[i])) {
      lo = glm::min(lo, v[i]);
      hi = glm::max(hi, v[i]);
    }
  if (!(lo.x <= hi.x)) lo = hi = Vector3(0);
  gridMin = lo;
  const Vector3 ext = hi - lo;
  const double longest = std::max({double(ext.x), double(ext.y), double(ext.z)});
  dims[0] = dims[1] = dims[2] = 1;
  cellInv = cellSize = 1;
  if (longest > 0 && n > 1) {
    // Flat or thin meshes: give every axis some depth so the cell volume stays meaningful.
    const double floorExt = longest * 1e-3;
    const double e[3] = {std::max(double(ext.x), floorExt), std::max(double(ext.y), floorExt),
                         std::max(double(ext.z), floorExt)};
    const double cells = std::max(1.0, double(n) / kVertsPerCell);
    double size = std::cbrt(e[0] * e[1] * e[2] / cells);
    for (int a = 0; a < 3; ++a) dims[a] = int(std::clamp(std::ceil(double(ext[a]) / size), 1.0, 1024.0));
    // Rounding up per axis can overshoot; keep the cell table near the vertex count.
    while (double(dims[0]) * dims[1] * dims[2] > 2 * cells + 8) {
      size *= 1.1;
      for (int a = 0; a < 3; ++a) dims[a] = int(std::clamp(std::ceil(double(ext[a]) / size), 1.0, 1024.0));
    }
    cellInv = 1 / size;
    cellSize = size;
  }
  for (int a = 0; a < 3; ++a) tiles[a] = (size_t(dims[a]) + kTile - 1) >> kTileShift;
}

size_t Paintable::CellOf(const Vector3& p) const {
  size_t c[3];
  for (int a = 0; a < 3; ++a) {
    double t = std::floor((double(p[a]) - double(gridMin[a])) * cellInv);
    c[a] = t >= 0 ? size_t(std::min(t, double(dims[a] - 1))) : 0;  // NaN lands in 0 too
  }
  return CellIndex(int(c[0]), int(c[1]), int(c[2]));
}

void Paintable::BuildGrid() {
  const std::vector<Vector3>& v = verts.items;
  const size_t n = std::min(v.size(), vertColors.items.size());
  ShapeGrid(v, n);
  gridCount = n;
  const size_t cellCount = CellCount();
  cellStart.assign(cellCount + 1, 0);
  slabNear.assign(size_t(dims[1]) + size_t(dims[2]), 0);
#if defined(__SSE2__) || defined(__wasm_simd128__)
  // The wide splash kernels (the page's too) read positions as blocks of eight x, eight y and eight z.
  if (PositionBlocksPay()) {
    positionBlocks.assign((n + 7) / 8 * 24, NAN);
    for (size_t i = 0; i < n; ++i) {
      float* b = positionBlocks.data() + i / 8 * 24 + i % 8;
      b[0] = v[i].x;
      b[8] = v[i].y;
      b[16] = v[i].z;
    }
  }
#endif
  slabFar.assign(size_t(dims[1]) + size_t(dims[2]), 0);
  std::vector<uint32_t> cellOfVertex(n);
  gridDirect = true;
  for (size_t i = 0; i < n; ++i) {
    cellOfVertex[i] = uint32_t(CellOf(v[i]));
    ++cellStart[cellOfVertex[i] + 1];
    gridDirect &= i == 0 || cellOfVertex[i] >= cellOfVertex[i - 1];
  }
  for (size_t c = 0; c < cellCount; ++c) cellStart[c + 1] += cellStart[c];
  const size_t rowCount = size_t(dims[1]) * size_t(dims[2]);
  rowSpan.assign(rowCount, 0xFFFFu);
  for (size_t r = 0; r < rowCount; ++r) {
    const int y = int(r % size_t(dims[1])), z = int(r / size_t(dims[1]));
    auto empty = [&](int x) {
      const size_t c = CellIndex(x, y, z);
      return cellStart[c] == cellStart[c + 1];
    };
    int x0 = 0, x1 = dims[0] - 1;
    while (x0 <= x1 && empty(x0)) ++x0;
    if (x0 > x1) continue;
    while (empty(x1)) --x1;
    rowSpan[r] = uint32_t(x0) | uint32_t(x1) << 16;
  }
  if (gridDirect) {
    // The cells' runs are runs of `verts` itself: no copy of the positions is needed.
    std::vector<GridEntry>().swap(gridEntries);
    return;
  }
  // Positions written in another order (by hand): a sorted copy with their numbers.
  gridEntries.resize(n);
  std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
  for (size_t i = 0; i < n; ++i) gridEntries[fill[cellOfVertex[i]]++] = {v[i], uint32_t(i)};
}

void Paintable::RebuildDerived() {
  syncedTarget = targetColor32;
  syncedForce = ForceEvaporation;
  const std::vector<Color32>& c = vertColors.items;
  const size_t n = c.size();
  const size_t blocks = (n + kBlock - 1) >> kBlockShift;
  blockListed.assign(blocks, 0);
  fadeBlocks.clear();
  fadeBlocks.reserve(blocks);  // never grows again: each block is listed at most once
  for (size_t i = 0; i < n; ++i)
    if (Fading(c[i]) && !blockListed[i >> kBlockShift]) {
      fadeBlocks.push_back(uint32_t(i >> kBlockShift));
      blockListed[i >> kBlockShift] = 1;
    }
  liveCount = 0;
  const size_t counted = std::min(n, verts.items.size());
  for (size_t i = 0; i < counted; ++i) liveCount += Counted(c[i]);
  derivedValid = true;
}

size_t Paintable::FadingVertexCount() const {
  const size_t n = vertColors.items.size();
  size_t count = fadeBlocks.size() * kBlock;
  // The last block may be short.
  if (n % kBlock != 0 && !blockListed.empty() && blockListed.back()) count -= kBlock - n % kBlock;
  return count;
}

Color32* Paintable::Mirror() {
  if (!meshHoldsUpload || !mesh) return nullptr;
  const auto& m = mesh->mesh();
  if (!m || uploadedTo.owner_before(m) || m.owner_before(uploadedTo)) return nullptr;
  if (m->ColorVersion() != uploadedVersion || m->colors32.data() != uploadedData ||
      m->colors32.size() != vertColors.items.size())
    return nullptr;
  return m->colors32.data();
}

void Paintable::Upload(bool mirrored) {
  if (!mesh) return;
  const auto& m = mesh->mesh();
  if (!m) return;
  // The mesh already holds every change when they were mirrored into it as they were made,
  // and was told which parts changed.
  if (!mirrored) {
    m->colors32 = vertColors.items;
    m->MarkColorsDirty();
  } else {
    m->ColorsChanged();
  }
  // A mirrored upload went to the same mesh: keep the reference (its copy costs two atomics).
  if (!mirrored) uploadedTo = m;
  uploadedVersion = m->ColorVersion();
  uploadedData = m->colors32.data();
  meshHoldsUpload = true;
}

void Paintable::FlushSplash(SplashBatch& b, int count) {
  Color32* const colors = b.colors;
  Color32* const mirror = b.mirror;
  // Colours sit in vertex order, not grid order: fetch the whole batch's lines first so that
  // their misses overlap while the fall-off is computed.
  for (int j = 0; j < count; ++j) {
    __builtin_prefetch(colors + b.index[j], 1);
    if (mirror) __builtin_prefetch(mirror + b.index[j], 1);
  }
  if (b.ring > 0) {
    int j = 0;
#if defined(__SSE2__)
    // Four at a time: the same correctly rounded square roots and divisions as one at a time.
    const __m128 hv = _mm_set1_ps(b.h), k255 = _mm_set1_ps(255.0f), rv = _mm_set1_ps(b.ring);
    for (; j + 4 <= count; j += 4) {
      __m128 sq = _mm_sqrt_ps(_mm_load_ps(b.d2 + j));
      __m128 mf = _mm_sub_ps(k255, _mm_div_ps(_mm_mul_ps(_mm_sub_ps(sq, hv), k255), rv));
      // Clamped before the conversion: with a ring far thinner than the inner radius the
      // inner vertices' coverage is out of an int's range, and converting it is undefined.
      mf = _mm_min_ps(_mm_max_ps(mf, _mm_setzero_ps()), k255);
      _mm_store_si128(reinterpret_cast<__m128i*>(b.m + j), _mm_cvttps_epi32(mf));
    }
#elif defined(__wasm_simd128__)
    for (; j + 4 <= count; j += 4) SplashCoverage4(b.d2 + j, b.m + j, b.h, b.ring);
#endif
    for (; j < count; ++j) {
      const float mf = 255.0f - (std::sqrt(b.d2[j]) - b.h) * 255.0f / b.ring;
      b.m[j] = int(std::min(std::max(mf, 0.0f), 255.0f));
    }
  } else {
    for (int j = 0; j < count; ++j) b.m[j] = 0;
  }
  const uint32_t rgb = b.paint & kRgb, paintAlpha = b.paint >> 24;
  // Every painted vertex takes the paint's colour: whether it counts or fades hangs on its
  // coverage alone.
  const bool paintCounts = b.rule.noTarget || rgb == b.rule.targetRgb;
  const bool paintFades = b.rule.force || (!b.rule.noTarget && rgb != b.rule.targetRgb);
  const float h2 = b.h2;
  int32_t delta = 0;
  for (int j = 0; j < count; ++j) {
    const uint32_t i = b.index[j];
    const uint32_t old = Load(colors + i);
    int m = b.m[j];  // toward zero
    m = m < 0 ? 0 : (m > 255 ? 255 : m);
    uint32_t a = uint32_t(m) >= (old >> 24) ? uint32_t(m) : paintAlpha;
    a = b.d2[j] < h2 ? 255u : a;
    const uint32_t v = rgb | (a << 24);
    Store(colors + i, v);
    if (mirror) {
      Store(mirror + i, v);
      b.mesh->NoteColorsDirty(i, 1);
    }
    delta += int32_t(paintCounts && a != 0) - int32_t(b.rule.Counted(old));
    // A vertex that faded before is listed already.
    if (paintFades && a != 0 && !b.rule.Fading(old)) {
      const uint32_t blk = i >> kBlockShift;
      if (!blockListed[blk]) {
        fadeBlocks.push_back(blk);
        blockListed[blk] = 1;
      }
    }
  }
  b.delta += delta;
}

const char* Paintable::KernelPath() {
#if defined(__SSE2__)
  return allowWideKernels && HasAvx2() ? "AVX2" : "SSE2";
#elif defined(__wasm_simd128__)
  return "SIMD128";
#else
  return "scalar";
#endif
}

PaintSplashLanes Paintable::PrepareLanes(const SplashBatch& b, const Vector3& p, float R2) const {
  PaintSplashLanes k;
  k.v = verts.items.data();
  k.colors = b.colors;
  k.mirror = b.mirror;
  k.px = p.x;
  k.py = p.y;
  k.pz = p.z;
  k.R2 = R2;
  k.h = b.h;
  k.h2 = b.h2;
  k.ring = b.ring;
  k.rgb = b.paint & kRgb;
  k.paintAlpha = b.paint >> 24;
  k.targetRgb = b.rule.targetRgb;
  k.noTarget = b.rule.noTarget;
  k.paintCounts = b.rule.noTarget || k.rgb == b.rule.targetRgb;
  k.paintFades = b.rule.force || (!b.rule.noTarget && k.rgb != b.rule.targetRgb);
  // How far the quick fall-off may stray from the exact one, in colour steps: the root's
  // relative error (well under 4e-6 after one refinement) magnified by 255 R / ring, and the
  // roundings of the multiplication. A ring so thin that this nears a step is done exactly.
  k.scale = k.ring > 0 ? 255.0f / k.ring : 0.0f;
  k.eps = 1e-3f + 4e-6f * (R2 > 0 ? std::sqrt(R2) : 0.0f) * k.scale;
  k.exactRing = !(k.eps < 0.05f);
  k.blocks = positionBlocks.data();
  k.fullBlocks = gridCount / 8;
#if defined(__SSE2__)
  k.wide = allowWideKernels && HasAvx2() && positionBlocks.size() >= (gridCount + 7) / 8 * 24;
#else
  k.wide = false;
#endif
  return k;
}

void Paintable::SplashRun(PaintSplashLanes& k, SplashBatch& b, size_t first, size_t end) {
  k.listed = blockListed.data();
  const Vector3 p(k.px, k.py, k.pz);
  const float R2 = k.R2;
  int32_t delta = 0;
  size_t i = first;
#if defined(__SSE2__)
  i = k.wide ? SplashLanesWide(k, i, end, delta) : SplashLanesNarrow(k, i, end, delta);
#elif defined(__wasm_simd128__)
  i = SplashLanesSimd128(k, i, end, delta);
#endif
  Color32* const colors = k.colors;
  Color32* const mirror = k.mirror;
  for (; i < end; ++i) {
    const Vector3 d = k.v[i] - p;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    if (!(d2 <= R2)) continue;
    const uint32_t old = Load(colors + i);
    int m = 0;
    if (k.ring > 0) {
      const float mf = 255.0f - (std::sqrt(d2) - k.h) * 255.0f / k.ring;
      m = int(std::min(std::max(mf, 0.0f), 255.0f));
    }
    uint32_t a = uint32_t(m) >= (old >> 24) ? uint32_t(m) : k.paintAlpha;
    a = d2 < k.h2 ? 255u : a;
    const uint32_t w = k.rgb | (a << 24);
    Store(colors + i, w);
    if (mirror) {
      Store(mirror + i, w);
      k.listed[i >> kBlockShift] |= 4;
    }
    delta += int32_t(k.paintCounts && a != 0) - int32_t(b.rule.Counted(old));
    if (k.paintFades && a != 0) k.listed[i >> kBlockShift] |= 2;
  }
  b.delta += delta;
  NoteRunBlocks(b, first, end, k.paintFades, mirror != nullptr);
}

void Paintable::NoteRunBlocks(SplashBatch& b, size_t first, size_t end, bool fades, bool mirrored) {
  // Blocks that took fading paint were marked: list the ones not listed yet. Blocks written
  // go to the mesh, so that only they are sent to the GPU.
  if ((fades || mirrored) && first < end) {
    uint32_t written[64];
    size_t count = 0;
    for (size_t blk = first >> kBlockShift, last = (end - 1) >> kBlockShift; blk <= last; ++blk) {
      const uint8_t f = blockListed[blk];
      if (f <= 1) continue;
      if ((f & 2) && !(f & 1)) fadeBlocks.push_back(uint32_t(blk));
      if (f & 4) {
        written[count++] = uint32_t(blk);
        if (count == 64) {
          b.mesh->NoteColorChunksDirty(written, count);
          count = 0;
        }
      }
      blockListed[blk] = (f & 3) != 0;
    }
    if (count) b.mesh->NoteColorChunksDirty(written, count);
  }
}

void Paintable::SplashFill(PaintSplashLanes& k, SplashBatch& b, size_t first, size_t end) {
  const uint32_t word = k.rgb | 0xFF000000u;
  Color32* const colors = k.colors;
  Color32* const mirror = k.mirror;
  int32_t delta = 0;
  size_t i = first;
#if defined(__SSE2__)
  i = k.wide ? FillWide(colors, mirror, i, end, word, b.rule, k.paintCounts, delta)
             : FillNarrow(colors, mirror, i, end, word, b.rule, k.paintCounts, delta);
#elif defined(__wasm_simd128__)
  i = FillSimd128(colors, mirror, i, end, word, b.rule, k.paintCounts, delta);
#endif
  for (; i < end; ++i) {
    delta += int32_t(k.paintCounts) - int32_t(b.rule.Counted(Load(colors + i)));
    Store(colors + i, word);
    if (mirror) Store(mirror + i, word);
  }
  b.delta += delta;
  // Every block of the run was written, and took fading paint when the paint fades.
  uint32_t written[64];
  size_t count = 0;
  for (size_t blk = first >> kBlockShift, last = (end - 1) >> kBlockShift; blk <= last; ++blk) {
    if (k.paintFades && !blockListed[blk]) {
      fadeBlocks.push_back(uint32_t(blk));
      blockListed[blk] = 1;
    }
    if (mirror) {
      written[count++] = uint32_t(blk);
      if (count == 64) {
        b.mesh->NoteColorChunksDirty(written, count);
        count = 0;
      }
    }
  }
  if (count) b.mesh->NoteColorChunksDirty(written, count);
}

void Paintable::ApplyPaint(const Vector3& position, float innerRadius, float outerRadius,
                           const Color& color) {
  Sync();
  Matrix4x4 toLocal = transform()->worldToLocalMatrix();
  Vector3 p = Vector3(toLocal * Vector4(position, 1));
  float R = glm::length(Vector3(toLocal * Vector4(outerRadius, 0, 0, 0)));
  // A zero outer radius would divide by zero; it paints nothing but the exact centre.
  float h = outerRadius > 0 ? R * innerRadius / outerRadius : 0;
  const float R2 = R * R;

  SplashBatch b;
  b.colors = vertColors.items.data();
  b.mirror = Mirror();
  b.mesh = b.mirror ? mesh->mesh().get() : nullptr;
  b.h = h;
  b.h2 = h * h;
  b.ring = R - h;
  b.paint = Word(color.ToColor32());
  b.rule = {Word(bgColor) & kRgb, Word(syncedTarget) & kRgb, syncedForce, syncedTarget.a == 0};
  PaintSplashLanes lanes = PrepareLanes(b, p, R2);
  int batched = 0;  // a local, so the gathering loop keeps it in a register
  // Gathers the vertices of entries [first, end) that the distance test accepts.
  auto gather = [&](const GridEntry* first, const GridEntry* end) __attribute__((always_inline)) {
    int k = batched;
    // Without a branch on the distance test: about half the entries of the cells pass it,
    // in no order a predictor could learn.
    for (const GridEntry* e = first; e != end; ++e) {
      const Vector3 d = e->pos - p;
      const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
      b.index[k] = e->index;
      b.d2[k] = d2;
      k += d2 <= R2;
      if (k == kSplashBatch) {
        FlushSplash(b, k);
        k = 0;
      }
    }
    batched = k;
  };

  // Runs are painted a few behind the one found last, whose start is fetched when found: runs
  // start far apart, and the hardware catches each one's stream only some lines in (fetching
  // every line of them by hand was no faster, and those instructions cost time of their own).
  // A filled run (cells wholly inside the inner radius) reads no positions.
  constexpr size_t kAhead = 8;
  uint32_t runFirst[kAhead], runLast[kAhead];
  bool runFill[kAhead];
  size_t queued = 0, done = 0;
  auto paintRun = [&](size_t q) {
    const size_t s = q % kAhead;
    if (runFill[s])
      SplashFill(lanes, b, runFirst[s], runLast[s]);
    else
      SplashRun(lanes, b, runFirst[s], runLast[s]);
  };
  auto queueRun = [&](uint32_t first, uint32_t end, bool fill) {
    if (queued - done == kAhead) paintRun(done++);
    runFirst[queued % kAhead] = first;
    runLast[queued % kAhead] = end;
    runFill[queued % kAhead] = fill;
    ++queued;
    auto fetch = [](const void* from, const void* to, bool write) {
      constexpr uintptr_t kLead = 8 * 64;
      const uintptr_t start = uintptr_t(from) & ~uintptr_t(63), stop = std::min(uintptr_t(to), start + kLead);
      for (uintptr_t a = start; a < stop; a += 64)
        write ? __builtin_prefetch(reinterpret_cast<const void*>(a), 1, 2) : __builtin_prefetch(reinterpret_cast<const void*>(a), 0, 2);
    };
    if (fill)
      ;
    else if (lanes.wide)
      fetch(lanes.blocks + first / 8 * 24, lanes.blocks + (end + 7) / 8 * 24, false);
    else
      fetch(verts.items.data() + first, verts.items.data() + end, false);
    fetch(b.colors + first, b.colors + end, true);
    if (b.mirror) fetch(b.mirror + first, b.mirror + end, true);
  };

  const size_t n = gridCount;
  bool scanned = false;
  if (n > 0 && Finite(p) && std::isfinite(R)) {
    // Cells that can hold a vertex the distance test accepts: the margin covers the rounding
    // of that test, and the same floor as in BuildGrid keeps cell edges consistent.
    const double reach = double(R) * (1 + 1e-5) + 1e-18;
    int lo[3], hi[3];
    bool outside = false;
    double cells = 1;
    for (int a = 0; a < 3; ++a) {
      double l = std::floor((double(p[a]) - reach - double(gridMin[a])) * cellInv);
      double u = std::floor((double(p[a]) + reach - double(gridMin[a])) * cellInv);
      if (u < 0 || l > double(dims[a] - 1)) outside = true;
      lo[a] = int(std::max(l, 0.0));
      hi[a] = int(std::min(u, double(dims[a] - 1)));
      cells *= double(hi[a] - lo[a] + 1);
    }
    if (outside) {
      scanned = true;
    } else if (cells * 2 <= double(dims[0]) * double(dims[1]) * double(dims[2])) {
      scanned = true;
      if (gridDirect) {
        // Rows are runs of the arrays themselves. Pieces a few vertices apart (what lies
        // between is mostly the far side of the surface) are one run: testing those few costs
        // less than starting a run. Inner cells next to one another are one filled run.
        constexpr uint32_t kRunGap = 48;
        // Filled runs shorter than this are tested like the rest.
        constexpr uint32_t kMinFill = 32;
        uint32_t runBegin = 0, runEnd = 0, fillBegin = 0, fillEnd = 0;
        bool open = false, fillOpen = false;
        auto ring = [&](uint32_t first, uint32_t end) {
          if (first == end) return;
          if (open && first <= runEnd + kRunGap) {
            runEnd = end;
            return;
          }
          if (open) queueRun(runBegin, runEnd, false);
          runBegin = first;
          runEnd = end;
          open = true;
        };
        auto closeFill = [&] {
          if (!fillOpen) return;
          fillOpen = false;
          if (fillEnd - fillBegin < kMinFill) {
            ring(fillBegin, fillEnd);
            return;
          }
          if (open) queueRun(runBegin, runEnd, false);
          open = false;
          queueRun(fillBegin, fillEnd, true);
        };
        auto row = [&](const uint32_t* s, int x0, int x1, int i0, int i1) {
          const uint32_t first = s[x0], end = s[x1 + 1];
          if (i0 <= i1) {
            const uint32_t f0 = s[i0], f1 = s[i1 + 1];
            if (f0 != f1) {
              if (first != f0) {
                closeFill();
                ring(first, f0);
              }
              if (fillOpen && f0 == fillEnd) {
                fillEnd = f1;
              } else {
                closeFill();
                fillBegin = f0;
                fillEnd = f1;
                fillOpen = true;
              }
              if (f1 != end) {
                closeFill();
                ring(f1, end);
              }
              return;
            }
          }
          if (first == end) return;
          closeFill();
          ring(first, end);
        };
        ScanRows(p, R, h, reach, lo, hi, true, row);
        closeFill();
        if (open) queueRun(runBegin, runEnd, false);
        for (; done < queued; ++done) paintRun(done);
      } else {
        // Positions written in another order than the grid's: the sorted copy, each row's
        // entries fetched whole two rows before they are read.
        const GridEntry* entries = gridEntries.data();
        uint32_t pendFirst[2], pendEnd[2];
        int pending = 0;
        auto row = [&](const uint32_t* s, int x0, int x1, int, int) {
          const uint32_t first = s[x0], end = s[x1 + 1];
          if (first == end) return;
          for (uint32_t k = first; k < end; k += 4) __builtin_prefetch(entries + k);
          if (pending == 2) {
            gather(entries + pendFirst[0], entries + pendEnd[0]);
            pendFirst[0] = pendFirst[1];
            pendEnd[0] = pendEnd[1];
            --pending;
          }
          pendFirst[pending] = first;
          pendEnd[pending++] = end;
        };
        ScanRows(p, R, h, reach, lo, hi, false, row);
        for (int k = 0; k < pending; ++k) gather(entries + pendFirst[k], entries + pendEnd[k]);
      }
    }
  }
  // The whole surface, in vertex order as the plain algorithm goes.
  if (!scanned) SplashRun(lanes, b, 0, n);
  FlushSplash(b, batched);
  liveCount += b.delta;
  PaintedVertexCount = liveCount;
  Upload(b.mirror != nullptr);
}

template <class OnRow>
void Paintable::ScanRows(const Vector3& p, float R, float h, double reach, const int (&lo)[3], const int (&hi)[3],
                         bool fill, OnRow& onRow) {
  const uint32_t* starts = cellStart.data();
  const double cs = cellSize, reach2 = reach * reach;
  // Cell edges here and the floor that sorted the vertices into cells may round apart.
  const double slack = 1e-6 * cs;
  // Cells wholly inside the inner radius may be filled without a distance test. The ball they
  // must lie in is a little smaller than the inner one: the test's own roundings (a few parts
  // in ten million) then cannot put any of their vertices outside it, nor outside R.
  const double hIn = std::min(double(h), double(R));
  const bool fillOn = fill && hIn * hIn > 1e-30;
  const double hSafe = hIn * (1 - 1e-5), hSafe2 = hSafe * hSafe;
  // Per slab of cells along y and along z: the squared distance from the centre to its
  // nearest and farthest points. Cells at the grid's edges hold what lies past them.
  double* nearY = slabNear.data() - lo[1];
  double* nearZ = slabNear.data() + (hi[1] - lo[1] + 1) - lo[2];
  double* farY = slabFar.data() - lo[1];
  double* farZ = slabFar.data() + (hi[1] - lo[1] + 1) - lo[2];
  for (int a = 1; a <= 2; ++a)
    for (int c = lo[a]; c <= hi[a]; ++c) {
      const double c0 = c == 0 ? -INFINITY : double(gridMin[a]) + double(c) * cs;
      const double c1 = c == dims[a] - 1 ? INFINITY : double(gridMin[a]) + double(c + 1) * cs;
      const double q = double(p[a]);
      const double nd = std::max(0.0, std::max(c0 - q, q - c1) - slack), fd = std::max(q - c0, c1 - q) + slack;
      (a == 1 ? nearY : nearZ)[c] = nd * nd;
      (a == 1 ? farY : farZ)[c] = fd * fd;
    }

  // Rows of cells along x, each cut to the cells the sphere reaches (the nearest point of the
  // row's cross-section bounds the reach along x) and, where asked, to the cells wholly inside
  // the inner ball (its farthest point bounds those). The rows of one slab of tiles are cut
  // once, then handed on tile by tile. Tiles lie far apart in a large grid: the pieces' cell
  // bounds are fetched a chunk of pieces ahead of their use, in memory order.
  struct Row {
    int off;             // the row's first cell within its tile
    int x0, x1, i0, i1;  // cells [x0, x1]; the inner ones [i0, i1], none when i0 > i1
  };
  constexpr int kPieces = 32;
  struct Piece {
    const uint32_t* s;
    int x0, x1, i0, i1;
  };
  Row rows[kTile * kTile];
  Piece pieces[kPieces];
  int count = 0;
  auto flush = [&] {
    for (int r = 0; r < count; ++r) onRow(pieces[r].s, pieces[r].x0, pieces[r].x1, pieces[r].i0, pieces[r].i1);
    count = 0;
  };
  const double px = double(p.x) - double(gridMin.x);
  for (int tz = lo[2] >> kTileShift; tz <= hi[2] >> kTileShift; ++tz)
    for (int ty = lo[1] >> kTileShift; ty <= hi[1] >> kTileShift; ++ty) {
      int rowCount = 0, txLo = INT32_MAX, txHi = -1;
      for (int z = std::max(lo[2], tz * kTile), zEnd = std::min(hi[2], tz * kTile + kTile - 1); z <= zEnd; ++z) {
        if (reach2 - nearZ[z] < 0) continue;
        const uint32_t* spans = rowSpan.data() + size_t(dims[1]) * size_t(z);
        // Without branches on what the rows hold: which rows the sphere misses follows no
        // pattern a predictor could learn. A row it misses is written and not kept.
        for (int y = std::max(lo[1], ty * kTile), yEnd = std::min(hi[1], ty * kTile + kTile - 1); y <= yEnd; ++y) {
          const uint32_t span = spans[y];  // an empty row's span is empty: first cell past the last
          const double left = reach2 - nearY[y] - nearZ[z];
          const double inside = hSafe2 - farY[y] - farZ[z];
          // Within a few grids of the box (the reach is at most the grid's size): int range.
          // Cells [a, b] reach; cells [c, d] lie inside (c by a ceiling: minus the floor of minus).
          int a, b, c, d;
#if defined(__SSE2__)
          // Both roots at once, and both ends of each range.
          const __m128d roots = _mm_sqrt_pd(_mm_max_pd(_mm_set_pd(inside, left), _mm_setzero_pd()));
          const __m128d xr = _mm_unpacklo_pd(roots, roots), xi = _mm_unpackhi_pd(roots, roots);
          const __m128d inv = _mm_set1_pd(cellInv);
          const __m128i ab = Floor2(_mm_mul_pd(_mm_add_pd(_mm_set1_pd(px), _mm_xor_pd(xr, _mm_set_pd(0.0, -0.0))), inv));
          const __m128d ends = _mm_add_pd(_mm_add_pd(_mm_set1_pd(px), _mm_xor_pd(xi, _mm_set_pd(0.0, -0.0))),
                                          _mm_set_pd(-slack, slack));
          const __m128i cd = Floor2(_mm_mul_pd(_mm_xor_pd(ends, _mm_set_pd(0.0, -0.0)), inv));
          a = _mm_cvtsi128_si32(ab);
          b = _mm_cvtsi128_si32(_mm_shuffle_epi32(ab, 1));
          c = -_mm_cvtsi128_si32(cd);
          d = _mm_cvtsi128_si32(_mm_shuffle_epi32(cd, 1));
#else
          const double xr = std::sqrt(std::max(left, 0.0)), xi = std::sqrt(std::max(inside, 0.0));
          a = FloorInt((px - xr) * cellInv);
          b = FloorInt((px + xr) * cellInv);
          c = CeilInt((px - xi + slack) * cellInv);
          d = FloorInt((px + xi - slack) * cellInv);
#endif
          Row& w = rows[rowCount];
          w.x0 = std::max({lo[0], a, int(span & 0xFFFFu)});
          w.x1 = std::min({hi[0], b, int(span >> 16)});
          w.off = kTile * ((y & (kTile - 1)) + kTile * (z & (kTile - 1)));
          const bool in = fillOn && inside > 0;
          w.i0 = in ? std::max({w.x0, 1, c}) : 1;
          w.i1 = in ? std::min({w.x1, dims[0] - 2, d - 1}) : 0;
          const bool keep = left >= 0 && w.x0 <= w.x1;
          txLo = keep ? std::min(txLo, w.x0 >> kTileShift) : txLo;
          txHi = keep ? std::max(txHi, w.x1 >> kTileShift) : txHi;
          rowCount += keep;
        }
      }
      for (int tx = txLo; tx <= txHi; ++tx) {
        const int t0 = tx * kTile, t1 = t0 + kTile - 1;
        const uint32_t* tile = starts + CellIndex(t0, ty * kTile, tz * kTile);
        for (int r = 0; r < rowCount; ++r) {
          const Row& w = rows[r];
          const int x0 = std::max(w.x0, t0), x1 = std::min(w.x1, t1);
          if (x0 > x1) continue;
          Piece& q = pieces[count];
          q.s = tile + w.off;
          q.x0 = x0 - t0;
          q.x1 = x1 - t0;
          q.i0 = std::max(w.i0, t0) - t0;
          q.i1 = std::min(w.i1, t1) - t0;
          __builtin_prefetch(q.s + q.x0);
          __builtin_prefetch(q.s + q.x1 + 1);
          if (++count == kPieces) flush();
        }
      }
    }
  flush();
}

void Paintable::Fill(Color32 color) {
  Sync();
  for (auto& v : vertColors.items) v = color;
  PaintedVertexCount = TotalVertexCount;
  RebuildDerived();
  Upload(false);
}

void Paintable::UpdateTargetAndVertexColors(Color32 color) {
  Sync();
  for (auto& v : vertColors.items)
    if (v.SameColor(targetColor32)) {
      v.r = color.r;
      v.g = color.g;
      v.b = color.b;
    }
  Upload(false);
  targetColor32 = color;
  RebuildDerived();
}

void Paintable::SetTargetColor(const Color& color) { targetColor32 = color.ToColor32(); }

void Paintable::SetBGColor(const Color& color) {
  Sync();
  bgColor = color.ToColor32();
  bgColor.a = 0;
  // Bare vertices neither count nor fade, before or after: nothing derived changes.
  Color32* mirror = Mirror();
  Color32* colors = vertColors.items.data();
  const size_t n = vertColors.items.size();
  for (size_t i = 0; i < n; ++i)
    if (colors[i].a == 0) {
      colors[i] = bgColor;
      if (mirror) mirror[i] = bgColor;
    }
  // Rare (a level's start, a debug change) and mostly the whole surface: all of it goes up.
  if (mirror) mesh->mesh()->NoteColorsDirty(0, n);
  Upload(mirror != nullptr);
}

void Paintable::Update() { Fade(Time::deltaTime()); }

void Paintable::PrepareFadeTable(float maxDelta, Color32 to) {
  FadeTable& t = fadeTable;
  if (t.valid && std::memcmp(&t.maxDelta, &maxDelta, sizeof maxDelta) == 0 && t.to == to) return;
  // Surfaces of one level share the frame's move: keep the last few tables for all of them.
  static FadeTable recent[4];
  static unsigned nextRecent = 0;
  for (const FadeTable& r : recent)
    if (r.valid && std::memcmp(&r.maxDelta, &maxDelta, sizeof maxDelta) == 0 && r.to == to) {
      t = r;
      return;
    }
  const uint8_t target[4] = {to.r, to.g, to.b, to.a};
  for (int ch = 0; ch < 4; ++ch)
    for (int from = 0; from < 256; ++from) t.channel[ch][from] = FadeStep(uint8_t(from), target[ch], maxDelta);
  // Whether every move is a saturating step; checked against the table itself, so rounding
  // at any byte value that would make a step differ sends the fade to the exact table path.
  t.stepped = maxDelta >= 0;
  if (t.stepped) {
    const float steps = std::min(maxDelta, 255.0f);
    t.down = uint8_t(std::ceil(steps));
    t.up = uint8_t(std::floor(steps));
    for (int ch = 0; ch < 4 && t.stepped; ++ch)
      for (int x = 0; x < 256; ++x) {
        const int stepped = std::max(std::max(x - t.down, 0), std::min(std::min(x + t.up, 255), int(target[ch])));
        if (t.channel[ch][x] != stepped) {
          t.stepped = false;
          break;
        }
      }
  }
  t.valid = true;
  t.maxDelta = maxDelta;
  t.to = to;
  recent[nextRecent++ % 4] = t;
}

void Paintable::Fade(float deltaTime) {
  Sync();
  const bool hasTarget = targetColor32.a != 0;
  if (!hasTarget && !ForceEvaporation) return;
  const Color32 T = LockColor ? targetColor32 : bgColor;
  const float maxDelta = deltaTime * evapSpeed;
  Color32* mirror = Mirror();
  if (!fadeBlocks.empty()) {
    PrepareFadeTable(maxDelta, T);
    Color32* colors = vertColors.items.data();
    const size_t n = vertColors.items.size();
    const FadeRule rule{Word(bgColor) & kRgb, Word(syncedTarget) & kRgb, syncedForce, syncedTarget.a == 0};
    const auto& tab = fadeTable.channel;
    uint32_t* list = fadeBlocks.data();
    uint8_t* listed = blockListed.data();
    const size_t count = fadeBlocks.size();
    // Only the listed blocks can change: the mesh is told of them (before the pass drops the
    // ones that stop moving).
    static_assert(kBlock == Mesh::kColorChunk);
    if (mirror) mesh->mesh()->NoteColorChunksDirty(list, count);
    size_t kept = 0;
    int32_t delta = 0;
    const size_t fullBlocks = n >> kBlockShift;
#if defined(__SSE2__)
    if (fadeTable.stepped) {
      const int kind = (rule.force ? 4 : 0) | (rule.noTarget ? 2 : 0) | (mirror ? 1 : 0);
      const bool wide = allowWideKernels && HasAvx2();
#define VERMELO_FADE(F, N, M)                                                                               \
  kept = (wide ? FadeBlocksSteppedWide<F, N, M> : FadeBlocksStepped<F, N, M>)(                            \
      list, count, listed, fullBlocks, n, colors, mirror, fadeTable.down, fadeTable.up, Word(T), rule, tab, \
      delta)
      switch (kind) {
        case 0: VERMELO_FADE(false, false, false); break;
        case 1: VERMELO_FADE(false, false, true); break;
        case 2: VERMELO_FADE(false, true, false); break;
        case 3: VERMELO_FADE(false, true, true); break;
        case 4: VERMELO_FADE(true, false, false); break;
        case 5: VERMELO_FADE(true, false, true); break;
        case 6: VERMELO_FADE(true, true, false); break;
        default: VERMELO_FADE(true, true, true); break;
      }
#undef VERMELO_FADE
    } else
#elif defined(__wasm_simd128__)
    if (fadeTable.stepped) {
      const int kind =
          (fadeTable.up != 0 ? 8 : 0) | (rule.force ? 4 : 0) | (rule.noTarget ? 2 : 0) | (mirror ? 1 : 0);
      kept = FadeBlocksSimd128Kind(kind, list, count, listed, fullBlocks, n, colors, mirror, fadeTable.down,
                                   fadeTable.up, Word(T), rule, tab, delta);
    } else
#endif
    {
      for (size_t k = 0; k < count; ++k) {
        const uint32_t blk = list[k];
        const size_t first = size_t(blk) << kBlockShift;
        if (FadeRange(colors, mirror, first, std::min(first + kBlock, n), rule, tab, delta))
          list[kept++] = blk;
        else
          listed[blk] = 0;
      }
    }
    fadeBlocks.resize(kept);
    liveCount += delta;
  }
  Upload(mirror != nullptr);
}

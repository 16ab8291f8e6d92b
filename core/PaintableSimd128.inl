// The paint kernels with WebAssembly's 128-bit vectors: the browser build's counterparts of the
// SSE2 passes in Paintable.cpp, the same bytes out (included there, inside its namespace, only
// when compiling for wasm with SIMD).
#include <wasm_simd128.h>

// Lane constants of the fade, built once per pass and read from memory by the kernels: the
// engines rebuild a vector constant written into the code at each of its uses inside a loop
// (three instructions each), while a value they load stays in a register or is read from the
// stack as an operand.
struct FadeLanes {
  v128_t one, fadeAbove, down, up, to, target, targetHigh, bgHigh;
};

// The stepped fade of the listed blocks, as FadeBlocksStepped: max(x - down, min(x + up, to))
// on bytes, sixteen at a time; the short last block one vertex at a time; a block that finds
// nothing moving leaves the list. Returns how many blocks stay listed. Without kRises (a move
// below one step) no channel rises: the step is then max(x - down, min(x, to)).
template <bool kForce, bool kNoTarget, bool kMirror, bool kRises, bool kBgIsTarget = false>
size_t FadeBlocksSimd128(uint32_t* list, size_t count, uint8_t* listed, size_t fullBlocks, size_t n,
                         Color32* colors, Color32* mirror, const FadeLanes& lanes, const FadeRule& rule,
                         const uint8_t (&tab)[4][256], int32_t& delta) {
  constexpr bool kRecount = !kForce && !kNoTarget;
  const v128_t one = lanes.one, fadeAbove = lanes.fadeAbove, down = lanes.down, up = lanes.up, to = lanes.to;
  const v128_t target = lanes.target, targetHigh = lanes.targetHigh, bgHigh = lanes.bgHigh;
  const v128_t zero = wasm_i32x4_splat(0), ones = wasm_i32x4_splat(-1);
  v128_t change = zero;  // per lane, counted before minus counted after
  size_t kept = 0;
  int32_t d = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t blk = list[k];
    const size_t first = size_t(blk) << 4;
    bool moving;
    if (blk >= fullBlocks) {
      int32_t tail = 0;  // a local of its own keeps d out of memory
      moving = FadeRange(colors, mirror, first, std::min(first + 16, n), rule, tab, tail);
      d += tail;
    } else {
      Color32* p = colors + first;
      Color32* m = kMirror ? mirror + first : nullptr;
      v128_t moved = zero;  // lanes that fade in some group
      unsigned landed = 0;  // per vertex: moved paint that landed on the target's colour
      for (int q = 0; q < 4; ++q) {
        const v128_t v = wasm_v128_load(p + 4 * q);
        // Fading: painted and (unless forced) off the target's colour. With the target's colour
        // taken out, bytes clamped to 0 or 1 read as one word are above 0x01000000 exactly where
        // coverage and some colour remain.
        v128_t fade;
        if (kForce)
          fade = wasm_v128_not(wasm_i32x4_eq(wasm_u32x4_shr(v, 24), zero));
        else if (kNoTarget)
          fade = zero;
        else
          fade = wasm_i32x4_gt(wasm_u8x16_min(wasm_v128_xor(v, target), one), fadeAbove);
        // The step only where paint fades: elsewhere it moves by zero, and max(x, min(x, to)) is x.
        v128_t out = wasm_u8x16_max(
            wasm_u8x16_sub_sat(v, wasm_v128_and(down, fade)),
            wasm_u8x16_min(kRises ? wasm_u8x16_add_sat(v, wasm_v128_and(up, fade)) : v, to));
        // The colour alone, moved up over the coverage byte.
        const v128_t high = wasm_i32x4_shl(out, 8);
        // Paint back at the background's colour is bare at once. Lanes left alone keep their
        // colour, which is the background's only where a painted lane sits on a target of the
        // background's colour.
        v128_t toBare = wasm_i32x4_eq(high, bgHigh);
        if (kBgIsTarget || (kNoTarget && !kForce)) toBare = wasm_v128_and(toBare, fade);
        out = wasm_v128_andnot(out, wasm_i32x4_shl(toBare, 24));
        wasm_v128_store(p + 4 * q, out);
        if (kMirror) wasm_v128_store(m + 4 * q, out);
        moved = wasm_v128_or(moved, fade);
        if (kRecount) {
          landed |= unsigned(wasm_i32x4_bitmask(wasm_v128_and(wasm_i32x4_eq(high, targetHigh), fade))) << (4 * q);
        } else {
          const v128_t nextBare = wasm_i32x4_eq(wasm_u32x4_shr(out, 24), zero);
          const v128_t bare = wasm_i32x4_eq(wasm_u32x4_shr(v, 24), zero);
          const v128_t before =
              wasm_v128_andnot(kNoTarget ? ones : wasm_i32x4_eq(wasm_i32x4_shl(v, 8), targetHigh), bare);
          const v128_t after = wasm_v128_andnot(kNoTarget ? ones : wasm_i32x4_eq(high, targetHigh), nextBare);
          // Lanes left alone are bare, or painted with nothing fading: the same before and after.
          change = wasm_i32x4_add(change, wasm_i32x4_sub(after, before));
        }
      }
      // Paint that was fading was not counted: the count grows by the landed vertices that
      // kept some coverage.
      for (; kRecount && landed; landed &= landed - 1) d += int32_t(rule.Counted(Load(p + std::countr_zero(landed))));
      moving = wasm_v128_any_true(moved);
    }
    if (moving)
      list[kept++] = blk;
    else
      listed[blk] = 0;
  }
  const int32_t sum = wasm_i32x4_extract_lane(change, 0) + wasm_i32x4_extract_lane(change, 1) +
                      wasm_i32x4_extract_lane(change, 2) + wasm_i32x4_extract_lane(change, 3);
  delta += d - sum;
  return kept;
}

// The kernel for this frame's rule: kind is rises << 3 | force << 2 | noTarget << 1 | mirrored.
inline size_t FadeBlocksSimd128Kind(int kind, uint32_t* list, size_t count, uint8_t* listed, size_t fullBlocks,
                                    size_t n, Color32* colors, Color32* mirror, uint8_t down, uint8_t up,
                                    uint32_t to, const FadeRule& rule, const uint8_t (&tab)[4][256],
                                    int32_t& delta) {
  using Kernel = size_t (*)(uint32_t*, size_t, uint8_t*, size_t, size_t, Color32*, Color32*, const FadeLanes&,
                            const FadeRule&, const uint8_t(&)[4][256], int32_t&);
#define VERMELO_FADE_KERNELS(R)                                                                    \
  FadeBlocksSimd128<false, false, false, R>, FadeBlocksSimd128<false, false, true, R>,             \
      FadeBlocksSimd128<false, true, false, R>, FadeBlocksSimd128<false, true, true, R>,           \
      FadeBlocksSimd128<true, false, false, R>, FadeBlocksSimd128<true, false, true, R>,           \
      FadeBlocksSimd128<true, true, false, R>, FadeBlocksSimd128<true, true, true, R>
  // Painted lanes on a target of the background's colour must not be made bare: those rules
  // take kernels that check.
  static constexpr Kernel kernels[20] = {
      VERMELO_FADE_KERNELS(false), VERMELO_FADE_KERNELS(true),
      FadeBlocksSimd128<false, false, false, false, true>, FadeBlocksSimd128<false, false, true, false, true>,
      FadeBlocksSimd128<false, false, false, true, true>, FadeBlocksSimd128<false, false, true, true, true>};
#undef VERMELO_FADE_KERNELS
  kind &= 15;
  if ((kind & 6) == 0 && rule.targetRgb == rule.bgRgb) kind = 16 + (kind >> 2 & 2) + (kind & 1);
  const FadeLanes lanes{wasm_u8x16_splat(1),
                        wasm_i32x4_splat(0x01000000),
                        wasm_u8x16_splat(down),
                        wasm_u8x16_splat(up),
                        wasm_i32x4_splat(int32_t(to)),
                        wasm_i32x4_splat(int32_t(rule.targetRgb)),
                        wasm_i32x4_splat(int32_t(rule.targetRgb << 8)),
                        wasm_i32x4_splat(int32_t(rule.bgRgb << 8))};
  return kernels[kind](list, count, listed, fullBlocks, n, colors, mirror, lanes, rule, tab, delta);
}

// A splash's coverage for four vertices from their squared distances: the same correctly
// rounded square roots and divisions as one at a time, clamped before the conversion.
inline void SplashCoverage4(const float* d2, int32_t* m, float h, float ring) {
  const v128_t k255 = wasm_f32x4_splat(255.0f);
  const v128_t sq = wasm_f32x4_sqrt(wasm_v128_load(d2));
  v128_t mf = wasm_f32x4_sub(k255, wasm_f32x4_div(wasm_f32x4_mul(wasm_f32x4_sub(sq, wasm_f32x4_splat(h)), k255),
                                                  wasm_f32x4_splat(ring)));
  // pmax(0, x) is x > 0 ? x : 0 and pmin(255, x) is x < 255 ? x : 255, as SSE's maxps and minps.
  mf = wasm_f32x4_pmin(k255, wasm_f32x4_pmax(wasm_f32x4_splat(0.0f), mf));
  wasm_v128_store(m, wasm_i32x4_trunc_sat_f32x4(mf));
}

// What the splash kernel needs in lanes, read from memory for the reason given at FadeLanes.
struct SplashLanes {
  v128_t px, py, pz, r2, h2, h, ring, k255, magic, laneIdx, full, rgb, paintA, target, counted, alphaOne, paintCounts;
};

// The splash four vertices at a time, straight from the positions, as SplashLanesNarrow: the
// same operations in the same order as one at a time. There is no quick reciprocal root here,
// so the fall-off is always the correctly rounded root and division: the plain loop's bytes.
// Groups start at multiples of four, so that each lies in one block of sixteen, whose marks
// are gathered in registers until the groups move on to the next block (marking each group's
// byte in memory chained every group to the one before through that byte). The first group
// may reach back before `i`, the last one, ending at `end`, may not be aligned; their lanes
// before `i` are left alone. Never before the array's start: returns where it stopped, `end`
// unless the array is shorter than a group. With a ring (kRing), coverage inside the inner
// radius comes out of the fall-off as 255.
template <bool kRing>
size_t SplashLanesSimd128Kernel(const PaintSplashLanes& k, const SplashLanes& c, size_t i, size_t end,
                                int32_t& delta) {
  const v128_t px = c.px, py = c.py, pz = c.pz, r2v = c.r2, h2v = c.h2, hv = c.h, rv = c.ring, k255 = c.k255;
  const v128_t magic = c.magic, laneIdx = c.laneIdx, full = c.full, rgbv = c.rgb, paintA = c.paintA;
  const v128_t target = c.target, counted = c.counted, alphaOne = c.alphaOne, paintCountsV = c.paintCounts;
  const v128_t zero = wasm_i32x4_splat(0), ones = wasm_i32x4_splat(-1);
  // Locals, not the struct's fields: the colour and mark stores could alias those.
  const Vector3* const verts = k.v;
  Color32* const colors = k.colors;
  Color32* const mirror = k.mirror;
  uint8_t* const listed = k.listed;
  const bool paintFades = k.paintFades;
  const uint8_t wrote = mirror ? 4 : 0;
  v128_t change = zero;  // per lane, counted before minus counted after
  // The block whose marks are gathered: written (any group reaching here wrote) and painted.
  size_t markBlock = SIZE_MAX;
  v128_t markPainted = zero;
  auto flush = [&] {
    if (markBlock != SIZE_MAX)
      listed[markBlock] |= uint8_t(wrote | (paintFades && wasm_v128_any_true(markPainted) ? 2 : 0));
  };
  auto group = [&](size_t at, v128_t valid, bool aligned) __attribute__((always_inline)) {
    const float* f = &verts[at].x;
    const v128_t a = wasm_v128_load(f), b = wasm_v128_load(f + 4), cc = wasm_v128_load(f + 8);
    // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3 -> x, y, z of the four, in shuffles of the form
    // "two lanes of one, two of the other", which the engines lower to a single instruction.
    const v128_t x = wasm_i32x4_shuffle(a, wasm_i32x4_shuffle(b, cc, 2, 2, 5, 5), 0, 3, 4, 6);
    const v128_t y = wasm_i32x4_shuffle(wasm_i32x4_shuffle(a, b, 1, 1, 4, 4), wasm_i32x4_shuffle(b, cc, 3, 3, 6, 6),
                                        0, 2, 4, 6);
    const v128_t z = wasm_i32x4_shuffle(wasm_i32x4_shuffle(a, b, 2, 2, 5, 5), wasm_i32x4_shuffle(cc, cc, 0, 0, 7, 7),
                                        0, 2, 4, 6);
    const v128_t dx = wasm_f32x4_sub(x, px), dy = wasm_f32x4_sub(y, py), dz = wasm_f32x4_sub(z, pz);
    const v128_t d2 =
        wasm_f32x4_add(wasm_f32x4_add(wasm_f32x4_mul(dx, dx), wasm_f32x4_mul(dy, dy)), wasm_f32x4_mul(dz, dz));
    const v128_t in = wasm_v128_and(valid, wasm_f32x4_le(d2, r2v));
    if (!wasm_v128_any_true(in)) return;
    const v128_t inner = wasm_f32x4_lt(d2, h2v);
    Color32* cp = colors + at;
    const v128_t old = wasm_v128_load(cp);
    const v128_t oldA = wasm_u32x4_shr(old, 24);
    v128_t alphaV;
    if (kRing) {
      // Inside the inner radius the root is at most h, so the fall-off clamps to 255 there.
      v128_t m = full;
      if (wasm_v128_any_true(wasm_v128_andnot(in, inner))) {
        v128_t mf = wasm_f32x4_sub(k255, wasm_f32x4_div(wasm_f32x4_mul(wasm_f32x4_sub(wasm_f32x4_sqrt(d2), hv), k255), rv));
        // Clamped before the conversion (a hairline ring puts inner vertices far out of range).
        // pmax(0, x) is x > 0 ? x : 0 and pmin(255, x) is x < 255 ? x : 255, as SSE's maxps
        // and minps.
        mf = wasm_f32x4_pmin(k255, wasm_f32x4_pmax(zero, mf));
        // A whole number from 0 to 255 plus 2^23 holds itself in the low bits: truncation
        // without the engines' guard against values out of an int's range.
        m = wasm_i32x4_sub(wasm_f32x4_add(wasm_f32x4_trunc(mf), magic), magic);
      }
      // m below the old coverage: the paint's alpha.
      alphaV = wasm_v128_bitselect(paintA, m, wasm_i32x4_gt(oldA, m));
    } else {
      // No ring: the fall-off is zero, under any old coverage but none.
      alphaV = wasm_v128_and(paintA, wasm_i32x4_gt(oldA, zero));
      alphaV = wasm_v128_bitselect(full, alphaV, inner);
    }
    const v128_t next = wasm_v128_or(rgbv, wasm_i32x4_shl(alphaV, 24));
    const v128_t out = wasm_v128_bitselect(next, old, in);
    wasm_v128_store(cp, out);
    if (mirror) wasm_v128_store(mirror + at, out);
    const v128_t painted = wasm_v128_and(in, wasm_i32x4_gt(alphaV, zero));
    // Counted before: with the target's colour taken out, bytes clamped to 0 or 1 (the alpha
    // byte alone without a target) read as one word are 0x01000000 exactly there.
    const v128_t before = wasm_v128_and(in, wasm_i32x4_eq(wasm_u8x16_min(wasm_v128_xor(old, target), counted), alphaOne));
    change = wasm_i32x4_add(change, wasm_i32x4_sub(wasm_v128_and(painted, paintCountsV), before));
    if (aligned) {
      if ((at >> 4) != markBlock) {
        flush();
        markBlock = at >> 4;
        markPainted = zero;
      }
      markPainted = wasm_v128_or(markPainted, painted);
    } else {
      // Off the grid of fours: up to two blocks, those of the first and last lane.
      const unsigned inBits = unsigned(wasm_i32x4_bitmask(in)), paintedBits = unsigned(wasm_i32x4_bitmask(painted));
      if (wrote) {
        listed[(at + size_t(std::countr_zero(inBits))) >> 4] |= 4;
        listed[(at + size_t(31 - std::countl_zero(inBits))) >> 4] |= 4;
      }
      if (paintFades && paintedBits) {
        listed[(at + size_t(std::countr_zero(paintedBits))) >> 4] |= 2;
        listed[(at + size_t(31 - std::countl_zero(paintedBits))) >> 4] |= 2;
      }
    }
  };
  size_t at = i & ~size_t(3);
  if (at != i && at + 4 <= end) {
    group(at, wasm_i32x4_gt(laneIdx, wasm_i32x4_splat(int32_t(i - at) - 1)), true);
    at += 4;
  } else {
    at = i;
  }
  for (; at + 4 <= end; at += 4) group(at, ones, true);
  i = at;
  if (i < end && end >= 4) {
    // A short last group is the four ending at `end`, with the lanes done already left out.
    at = end - 4;
    group(at, wasm_i32x4_gt(laneIdx, wasm_i32x4_splat(int32_t(i - at) - 1)), false);
    i = end;
  }
  flush();
  delta -= wasm_i32x4_extract_lane(change, 0) + wasm_i32x4_extract_lane(change, 1) +
           wasm_i32x4_extract_lane(change, 2) + wasm_i32x4_extract_lane(change, 3);
  return i;
}

inline size_t SplashLanesSimd128(const PaintSplashLanes& k, size_t i, size_t end, int32_t& delta) {
  // Through a table, so that the compiler cannot fold the lanes below back into constants.
  using Kernel = size_t (*)(const PaintSplashLanes&, const SplashLanes&, size_t, size_t, int32_t&);
  static constexpr Kernel kernels[2] = {SplashLanesSimd128Kernel<false>, SplashLanesSimd128Kernel<true>};
  const SplashLanes c{wasm_f32x4_splat(k.px),
                      wasm_f32x4_splat(k.py),
                      wasm_f32x4_splat(k.pz),
                      wasm_f32x4_splat(k.R2),
                      wasm_f32x4_splat(k.h2),
                      wasm_f32x4_splat(k.h),
                      wasm_f32x4_splat(k.ring),
                      wasm_f32x4_splat(255.0f),
                      wasm_f32x4_splat(8388608.0f),
                      wasm_i32x4_make(0, 1, 2, 3),
                      wasm_i32x4_splat(255),
                      wasm_i32x4_splat(int32_t(k.rgb)),
                      wasm_i32x4_splat(int32_t(k.paintAlpha)),
                      wasm_i32x4_splat(int32_t(k.targetRgb)),
                      wasm_i32x4_splat(k.noTarget ? 0x01000000 : 0x01010101),
                      wasm_i32x4_splat(0x01000000),
                      wasm_i32x4_splat(k.paintCounts ? -1 : 0)};
  return kernels[k.ring > 0](k, c, i, end, delta);
}

// What the fill needs in lanes, read from memory for the reason given at FadeLanes.
struct FillLanes {
  v128_t word, target, counted, alphaOne;
};

// Vertices that all take `word` (full coverage), as FillNarrow: stores it four at a time and
// adds counted after minus counted before; returns where it stopped (the caller does the few
// left at the end).
template <bool kCounts>
size_t FillSimd128Kernel(Color32* colors, Color32* mirror, size_t i, size_t end, const FillLanes& c,
                         int32_t& delta) {
  const v128_t w = c.word, target = c.target, counted = c.counted, alphaOne = c.alphaOne;
  v128_t before = wasm_i32x4_splat(0);  // per lane, minus the vertices counted before
  size_t n = 0;
  for (; i + 4 <= end; i += 4, n += 4) {
    const v128_t old = wasm_v128_load(colors + i);
    // As in the splash: counted where the clamped bytes read 0x01000000.
    before = wasm_i32x4_add(before, wasm_i32x4_eq(wasm_u8x16_min(wasm_v128_xor(old, target), counted), alphaOne));
    wasm_v128_store(colors + i, w);
    if (mirror) wasm_v128_store(mirror + i, w);
  }
  delta += (kCounts ? int32_t(n) : 0) + wasm_i32x4_extract_lane(before, 0) + wasm_i32x4_extract_lane(before, 1) +
           wasm_i32x4_extract_lane(before, 2) + wasm_i32x4_extract_lane(before, 3);
  return i;
}

inline size_t FillSimd128(Color32* colors, Color32* mirror, size_t i, size_t end, uint32_t word, const FadeRule& rule,
                          bool paintCounts, int32_t& delta) {
  using Kernel = size_t (*)(Color32*, Color32*, size_t, size_t, const FillLanes&, int32_t&);
  static constexpr Kernel kernels[2] = {FillSimd128Kernel<false>, FillSimd128Kernel<true>};
  const FillLanes c{wasm_i32x4_splat(int32_t(word)), wasm_i32x4_splat(int32_t(rule.targetRgb)),
                    wasm_i32x4_splat(rule.noTarget ? 0x01000000 : 0x01010101), wasm_i32x4_splat(0x01000000)};
  return kernels[paintCounts](colors, mirror, i, end, c, delta);
}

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

// The splash kernel below reads the positions in blocks of eight.
inline bool PositionBlocksPay() { return true; }

// What the splash kernel needs in lanes, read from memory for the reason given at FadeLanes.
struct SplashLanes {
  v128_t px, py, pz, r2, h2, h, ring, k255, magic, laneLo, laneHi, full, rgb, paintA, target, counted, alphaOne;
};

// The splash eight vertices at a time, as the desktop's eight-lane kernel: positions from the
// copy in blocks of eight x, y and z (no shuffles), each group one block, two vectors per
// value; the same operations in the same order as one at a time. There is no quick reciprocal
// root here, so the fall-off is always the correctly rounded root and division: the plain
// loop's bytes. The first and last group of a run leave out the lanes outside it (their colours
// are stored back as they were); the few vertices past the last whole block are the caller's.
// A block of sixteen colours is marked once, when the groups move on from it (marking it per
// group chains the groups through that byte). With a ring (kRing), coverage inside the inner
// radius comes out of the fall-off as 255.
template <bool kMirror, bool kCounts, bool kFades, bool kRing>
size_t SplashBlocksSimd128(const PaintSplashLanes& k, const SplashLanes& c, size_t i, size_t end, int32_t& delta) {
  const v128_t px = c.px, py = c.py, pz = c.pz, r2v = c.r2, h2v = c.h2, hv = c.h, rv = c.ring, k255 = c.k255;
  const v128_t magic = c.magic, laneLo = c.laneLo, laneHi = c.laneHi, full = c.full, rgbv = c.rgb;
  const v128_t paintA = c.paintA, target = c.target, counted = c.counted, alphaOne = c.alphaOne;
  const v128_t zero = wasm_i32x4_splat(0), ones = wasm_i32x4_splat(-1);
  // Locals, not the struct's fields: the colour and mark stores could alias those.
  const float* const blocks = k.blocks;
  Color32* const colors = k.colors;
  Color32* const mirror = k.mirror;
  uint8_t* const listed = k.listed;
  // Per lane, as -1 masks: the vertices counted before and those painted in a colour that
  // counts (sums of masks: a difference of them would be rewritten into masks of ones and a
  // constant rebuilt every group).
  v128_t counted0 = zero, paintedSum = zero;
  size_t markBlock = SIZE_MAX;
  v128_t markPainted = zero;
  auto flush = [&] {
    if constexpr (kMirror || kFades) {
      if (markBlock != SIZE_MAX)
        listed[markBlock] |= uint8_t((kMirror ? 4 : 0) | (kFades && wasm_v128_any_true(markPainted) ? 2 : 0));
    }
  };
  auto falloff = [&](v128_t d2) __attribute__((always_inline)) {
    v128_t mf = wasm_f32x4_sub(k255, wasm_f32x4_div(wasm_f32x4_mul(wasm_f32x4_sub(wasm_f32x4_sqrt(d2), hv), k255), rv));
    // Clamped before the conversion (a hairline ring puts inner vertices far out of range).
    // pmax(0, x) is x > 0 ? x : 0 and pmin(255, x) is x < 255 ? x : 255, as SSE's maxps and
    // minps.
    mf = wasm_f32x4_pmin(k255, wasm_f32x4_pmax(zero, mf));
    // A whole number from 0 to 255 plus 2^23 holds itself in the low bits: truncation
    // without the engines' guard against values out of an int's range.
    return wasm_i32x4_sub(wasm_f32x4_add(wasm_f32x4_trunc(mf), magic), magic);
  };
  // One half of a group from its squared distances, `in` and inner masks and fall-off.
  auto half = [&](size_t at, v128_t in, v128_t inner, v128_t m, v128_t& painted) __attribute__((always_inline)) {
    Color32* const cp = colors + at;
    const v128_t old = wasm_v128_load(cp);
    const v128_t oldA = wasm_u32x4_shr(old, 24);
    v128_t alphaV;
    if (kRing) {
      // m below the old coverage: the paint's alpha.
      alphaV = wasm_v128_bitselect(paintA, m, wasm_i32x4_gt(oldA, m));
    } else {
      // No ring: the fall-off is zero, under any old coverage but none.
      alphaV = wasm_v128_bitselect(full, wasm_v128_and(paintA, wasm_i32x4_gt(oldA, zero)), inner);
    }
    const v128_t out = wasm_v128_bitselect(wasm_v128_or(rgbv, wasm_i32x4_shl(alphaV, 24)), old, in);
    wasm_v128_store(cp, out);
    if (kMirror) wasm_v128_store(mirror + at, out);
    painted = wasm_v128_and(in, wasm_i32x4_gt(alphaV, zero));
    // Counted before: with the target's colour taken out, bytes clamped to 0 or 1 (the alpha
    // byte alone without a target) read as one word are 0x01000000 exactly there.
    return wasm_v128_and(in, wasm_i32x4_eq(wasm_u8x16_min(wasm_v128_xor(old, target), counted), alphaOne));
  };
  auto group = [&](size_t at, v128_t validLo, v128_t validHi) __attribute__((always_inline)) {
    const float* b = blocks + 3 * at;
    const v128_t dxl = wasm_f32x4_sub(wasm_v128_load(b), px), dxh = wasm_f32x4_sub(wasm_v128_load(b + 4), px);
    const v128_t dyl = wasm_f32x4_sub(wasm_v128_load(b + 8), py), dyh = wasm_f32x4_sub(wasm_v128_load(b + 12), py);
    const v128_t dzl = wasm_f32x4_sub(wasm_v128_load(b + 16), pz), dzh = wasm_f32x4_sub(wasm_v128_load(b + 20), pz);
    const v128_t d2l =
        wasm_f32x4_add(wasm_f32x4_add(wasm_f32x4_mul(dxl, dxl), wasm_f32x4_mul(dyl, dyl)), wasm_f32x4_mul(dzl, dzl));
    const v128_t d2h =
        wasm_f32x4_add(wasm_f32x4_add(wasm_f32x4_mul(dxh, dxh), wasm_f32x4_mul(dyh, dyh)), wasm_f32x4_mul(dzh, dzh));
    const v128_t inl = wasm_v128_and(validLo, wasm_f32x4_le(d2l, r2v));
    const v128_t inh = wasm_v128_and(validHi, wasm_f32x4_le(d2h, r2v));
    // Branches on bit masks: the engines lower any_true to a flag turned into a number and tested.
    if (!wasm_i32x4_bitmask(wasm_v128_or(inl, inh))) return;
    const v128_t innerl = wasm_f32x4_lt(d2l, h2v), innerh = wasm_f32x4_lt(d2h, h2v);
    v128_t ml = full, mh = full;
    // Groups wholly inside the inner radius need no fall-off: it would clamp to 255 there.
    if (kRing && wasm_i32x4_bitmask(wasm_v128_or(wasm_v128_andnot(inl, innerl), wasm_v128_andnot(inh, innerh)))) {
      ml = falloff(d2l);
      mh = falloff(d2h);
    }
    v128_t paintedl, paintedh;
    counted0 = wasm_i32x4_add(counted0, half(at, inl, innerl, ml, paintedl));
    counted0 = wasm_i32x4_add(counted0, half(at + 4, inh, innerh, mh, paintedh));
    if (kCounts) paintedSum = wasm_i32x4_add(paintedSum, wasm_i32x4_add(paintedl, paintedh));
    if constexpr (kMirror || kFades) {
      if ((at >> 4) != markBlock) {
        flush();
        markBlock = at >> 4;
        markPainted = zero;
      }
      if (kFades) markPainted = wasm_v128_or(markPainted, wasm_v128_or(paintedl, paintedh));
    }
  };
  // Only whole blocks of the colour array: the few vertices past the last one are the caller's.
  const size_t whole = k.fullBlocks * 8, stop = std::min(end, whole);
  size_t at = i & ~size_t(7);
  if (at < i && at + 8 <= whole) {
    // The first group reaches back to its block's start; its lanes before i are left alone.
    const v128_t from = wasm_i32x4_splat(int32_t(i - at) - 1);
    v128_t lo = wasm_i32x4_gt(laneLo, from), hi = wasm_i32x4_gt(laneHi, from);
    if (at + 8 > end) {
      const v128_t to = wasm_i32x4_splat(int32_t(end - at));
      lo = wasm_v128_and(lo, wasm_i32x4_gt(to, laneLo));
      hi = wasm_v128_and(hi, wasm_i32x4_gt(to, laneHi));
    }
    group(at, lo, hi);
    at += 8;
  } else if (at < i) {
    at = i;  // a run in the last, short block
  }
  for (; at + 8 <= stop; at += 8) group(at, ones, ones);
  if (at < stop) {
    // The last group reaches on to its block's end; its lanes from `end` on are left alone.
    const v128_t to = wasm_i32x4_splat(int32_t(end - at));
    group(at, wasm_i32x4_gt(to, laneLo), wasm_i32x4_gt(to, laneHi));
    at = end;
  }
  flush();
  // Painted minus counted before, from sums of -1 masks.
  const v128_t change = wasm_i32x4_sub(counted0, paintedSum);
  delta += wasm_i32x4_extract_lane(change, 0) + wasm_i32x4_extract_lane(change, 1) +
           wasm_i32x4_extract_lane(change, 2) + wasm_i32x4_extract_lane(change, 3);
  return std::min(at, end);
}

inline size_t SplashLanesSimd128(const PaintSplashLanes& k, size_t i, size_t end, int32_t& delta) {
  // Without the positions in blocks the caller's loop does the run.
  if (!k.blocks) return i;
  // One loop for each kind of splash, through a table, which also keeps the compiler from
  // folding the lanes below back into constants. Index: mirror, counts, fades, ring.
  using Kernel = size_t (*)(const PaintSplashLanes&, const SplashLanes&, size_t, size_t, int32_t&);
#define VERMELO_SPLASH_KERNELS(M, C)                                                                   \
  SplashBlocksSimd128<M, C, false, false>, SplashBlocksSimd128<M, C, false, true>,                    \
      SplashBlocksSimd128<M, C, true, false>, SplashBlocksSimd128<M, C, true, true>
  static constexpr Kernel kernels[16] = {VERMELO_SPLASH_KERNELS(false, false), VERMELO_SPLASH_KERNELS(false, true),
                                         VERMELO_SPLASH_KERNELS(true, false), VERMELO_SPLASH_KERNELS(true, true)};
#undef VERMELO_SPLASH_KERNELS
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
                      wasm_i32x4_make(4, 5, 6, 7),
                      wasm_i32x4_splat(255),
                      wasm_i32x4_splat(int32_t(k.rgb)),
                      wasm_i32x4_splat(int32_t(k.paintAlpha)),
                      wasm_i32x4_splat(int32_t(k.targetRgb)),
                      wasm_i32x4_splat(k.noTarget ? 0x01000000 : 0x01010101),
                      wasm_i32x4_splat(0x01000000)};
  const int kind = (k.mirror ? 8 : 0) | (k.paintCounts ? 4 : 0) | (k.paintFades ? 2 : 0) | (k.ring > 0 ? 1 : 0);
  return kernels[kind](k, c, i, end, delta);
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

/*
 * Stores keys in a vector and evaluates the curve between them by binary search and a cubic blend.
 * The search needs sorted keys, so the constructor, SetKeys and loading sort, while AddKey inserts
 * at the right place.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"

namespace Engine {

void Keyframe::Fields(Archive& ar) {
  ar("time", time);
  ar("value", value);
  ar("inTangent", inTangent);
  ar("outTangent", outTangent);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keyList(std::move(keys)) { Sort(); }

void AnimationCurve::Sort() {
  // Stable, so keys at the same time keep their given order; the last of them starts the segment
  // that follows.
  std::stable_sort(keyList.begin(), keyList.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keyList = std::move(keys);
  Sort();
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::upper_bound(keyList.begin(), keyList.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  it = keyList.insert(it, key);
  return int(it - keyList.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < int(keyList.size())) keyList.erase(keyList.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
  if (keyList.empty()) return 0;
  // NaN fails both range tests below, and the search would then return the end of the list.
  if (std::isnan(time)) return keyList.front().value;
  if (time <= keyList.front().time) return keyList.front().value;
  if (time >= keyList.back().time) return keyList.back().value;
  // First key strictly after `time`; the segment starts one before it.
  auto hi = std::upper_bound(keyList.begin(), keyList.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *hi;
  const Keyframe& k0 = *(hi - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  // An infinite slope is a step: the value holds until the next key.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  // s runs from 0 to 1 across the segment, so the slopes, given per unit of time, are scaled by
  // dt. For Linear(0, 0, 2, 4) at time 1, s is 0.5 and the terms are 0 + 0.5 + 2 - 0.5 = 2.
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero below; the single key holds v0 and v1 is dropped.
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
  return AnimationCurve({Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

void AnimationCurve::Fields(Archive& ar) {
  ar("keys", keyList);
  if (ar.IsReading()) Sort();
}

}  // namespace Engine

#pragma once
// A float over time, as designers draw it: keys with a value and the slopes on either side,
// joined by cubic Hermite segments. Outside the first and last key the curve holds the end
// values. Keys are kept sorted by time.
#include <vector>

namespace Engine {

class Archive;

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key

  Keyframe() = default;
  Keyframe(float t, float v, float in = 0, float out = 0) : time(t), value(v), inTangent(in), outTangent(out) {}
  void Fields(Archive& ar);
};

class AnimationCurve {
public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // No keys: 0. One key: its value everywhere.
  float Evaluate(float time) const;

  // Inserts a key in time order; returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  void RemoveKey(int index);
  const std::vector<Keyframe>& keys() const { return keyList; }
  void SetKeys(std::vector<Keyframe> keys);
  int length() const { return int(keyList.size()); }

  // A straight line between two keys.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat at both ends: slow start, slow stop.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

  void Fields(Archive& ar);

private:
  void Sort();
  std::vector<Keyframe> keyList;
};

}  // namespace Engine

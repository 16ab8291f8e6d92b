#pragma once
// The component on a playing sound object. By default it destroys its object once the sound
// has ended or the object is switched off (as when a pooled effect carrying it is released).
// Pitch can be shifted by semitones, also along the built-in interval tables.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Kesto::Toolkit {

class SFXInstance : public Engine::Component {
public:
  // Interval tables in semitone steps.
  static const std::vector<int32_t> majorScale;
  static const std::vector<int32_t> majorScaleMirrored;
  static const std::vector<int32_t> majorScaleLoop;
  static const std::vector<int32_t> test;

  bool autoDestroyOnEnd = true;
  // Filled at creation from the object's own source when not set.
  Engine::Ref<Engine::AudioSource> audioSource;

  void Fields(Engine::Archive& ar) override;

  // Pitch := 1.06^semitoneCount.
  void RisingPitchShiftingSemiTone(int32_t semitoneCount);
  // Shifts by the sum of the first `count` steps of `scale`, read cyclically.
  void RisingPitchShiftingScale(const std::vector<int32_t>& scale, int32_t count);

protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
};

}  // namespace Kesto::Toolkit

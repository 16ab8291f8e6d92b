/*
 * Controls the life and pitch of one playing sound object. While automatic destruction is on, each
 * update checks whether the source has finished, and disabling the component ends the object as
 * well. Scale shifts are reduced to a semitone total and then applied as a single pitch.
 */
#include "toolkit/audio/SFXInstance.h"

#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "toolkit/utils/ComponentsUtils.h"

namespace Kesto::Toolkit {

VERMELO_COMPONENT(SFXInstance, "SFXInstance");

const std::vector<int32_t> SFXInstance::majorScale{2, 2, 1, 2, 2, 2, 1};
// The first seven steps climb 12 semitones and the last seven descend 12, so a full pass ends
// where it began.
const std::vector<int32_t> SFXInstance::majorScaleMirrored{2, 2, 1, 2, 2, 2, 1, -1, -2, -2, -2, -1, -2, -2};
const std::vector<int32_t> SFXInstance::majorScaleLoop{2, 2, 1, 2, 2, 2, -13};
const std::vector<int32_t> SFXInstance::test{2, 2, 1, -5, 0, 2, 2, 1, 2, -7};

void SFXInstance::Fields(Engine::Archive& ar) {
  ar("autoDestroyOnEnd", autoDestroyOnEnd);
  ar("audioSource", audioSource);
}

void SFXInstance::Awake() { ComponentsUtils::GetRequiredComponent(this, audioSource); }

void SFXInstance::Update() {
  // A missing source counts as finished, otherwise the object would never be removed.
  if (autoDestroyOnEnd && (!audioSource || !audioSource->isPlaying())) Engine::Destroy(gameObject());
}

void SFXInstance::OnDisable() {
  if (autoDestroyOnEnd) Engine::Destroy(gameObject());
}

void SFXInstance::RisingPitchShiftingSemiTone(int32_t semitoneCount) {
  // The pitch is set outright, so repeated calls do not accumulate; 0 gives 1 and negative counts
  // lower it.
  if (audioSource) audioSource->pitch = std::pow(1.06f, float(semitoneCount));
}

void SFXInstance::RisingPitchShiftingScale(const std::vector<int32_t>& scale, int32_t count) {
  // With majorScale and a count of 9, one full pass gives 12 and the next two steps add 4, so n is
  // 16. An empty scale, or a count of 0 or less, leaves n at 0 and resets the pitch to 1.
  int32_t n = 0;
  if (!scale.empty())
    for (int32_t i = 0; i < count; ++i) n += scale[size_t(i) % scale.size()];
  RisingPitchShiftingSemiTone(n);
}

}  // namespace Kesto::Toolkit

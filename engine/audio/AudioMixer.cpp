/*
 * Computes linear gains from decibel volumes along a chain of groups, and lets code change group
 * volumes through named parameters. SetFloat writes straight into the shared group asset, so Gain,
 * worked out afresh on each call, picks the change up at once. The volume a group had before its
 * first change is kept for ClearFloat.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/assets/Archive.h"

namespace Engine {

float AudioMixer::DecibelsToGain(float db) {
  // Plus infinity gives 1, while minus infinity and NaN give 0. Finite values take the power: -20
  // dB gives 0.1.
  if (!std::isfinite(db)) return db > 0 ? 1.0f : 0.0f;
  return std::pow(10.0f, db / 20.0f);
}

// Decibels add up along the chain because the gains multiply: -20 dB under a parent at -20 dB
// gives 0.1 * 0.1 = 0.01.
float AudioMixerGroup::Gain() const {
  float g = 1;
  int depth = 0;
  // A parent chain that loops back (a data mistake) is cut rather than followed forever.
  for (const AudioMixerGroup* p = this; p && depth < 32; p = p->parent.get(), ++depth)
    g *= AudioMixer::DecibelsToGain(p->volume);
  return g;
}

void AudioMixerGroup::Fields(Archive& ar) {
  ar("volume", volume);
  ar("parent", parent);
}

void AudioMixerExposedParameter::Fields(Archive& ar) {
  ar("name", name);
  ar("group", group);
}

const AudioMixerExposedParameter* AudioMixer::Find(const std::string& name) const {
  for (auto& p : exposedParameters)
    if (p.name == name) return &p;
  return nullptr;
}

bool AudioMixer::SetFloat(const std::string& name, float valueDb) {
  auto* p = Find(name);
  if (!p || !p->group || std::isnan(valueDb)) return false;
  bool known = false;
  for (auto& [g, v] : designed) known |= g == p->group.get();
  // Only the first change records the volume. With a designed 0, setting -10 and then -20 still
  // leaves 0 to go back to. Entries go by group, so two parameters on one group share one.
  if (!known) designed.emplace_back(p->group.get(), p->group->volume);
  p->group->volume = valueDb;
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& valueDb) const {
  auto* p = Find(name);
  if (!p || !p->group) return false;
  valueDb = p->group->volume;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
  auto* p = Find(name);
  if (!p || !p->group) return false;
  for (auto& [g, v] : designed)
    if (g == p->group.get()) p->group->volume = v;
  return true;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
  std::vector<std::shared_ptr<AudioMixerGroup>> out;
  for (auto& g : groups)
    if (g && g->name.find(subPath) != std::string::npos) out.push_back(g);
  return out;
}

void AudioMixer::Fields(Archive& ar) {
  ar("groups", groups);
  ar("exposedParameters", exposedParameters);
}

VERMELO_ASSET(AudioMixerGroup, "AudioMixerGroup");
VERMELO_ASSET(AudioMixer, "AudioMixer");

}  // namespace Engine

#pragma once
// Mixer groups and the parameters a mixer exposes to code, all volumes in decibels.
// A group's gain is 10^(dB/20) times its parent's; a source routed to a group is heard at its
// own volume times that gain. Records:
//   {"type": "AudioMixerGroup", "volume": 0, "parent": "audio/Master"}
//   {"type": "AudioMixer", "groups": ["audio/Master", "audio/SFX"],
//    "exposedParameters": [{"name": "MasterVolume", "group": "audio/Master"}]}
// An exposed parameter drives its group's volume.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace Engine {

class AudioMixer;

class AudioMixerGroup : public Asset {
public:
  float volume = 0;  // dB
  std::shared_ptr<AudioMixerGroup> parent;

  // Linear gain of this group and its ancestors.
  float Gain() const;
  void Fields(Archive& ar) override;
};

struct AudioMixerExposedParameter {
  std::string name;
  std::shared_ptr<AudioMixerGroup> group;
  void Fields(Archive& ar);
};

class AudioMixer : public Asset {
public:
  std::vector<std::shared_ptr<AudioMixerGroup>> groups;
  std::vector<AudioMixerExposedParameter> exposedParameters;

  // False (and nothing changes) when no parameter has that name.
  bool SetFloat(const std::string& name, float valueDb);
  bool GetFloat(const std::string& name, float& valueDb) const;
  bool ClearFloat(const std::string& name);  // back to the group's designed volume
  // Groups whose name contains `subPath` ("" for all).
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(const std::string& subPath) const;

  static float DecibelsToGain(float db);
  void Fields(Archive& ar) override;

private:
  const AudioMixerExposedParameter* Find(const std::string& name) const;
  std::vector<std::pair<AudioMixerGroup*, float>> designed;  // volumes as loaded
};

}  // namespace Engine

/*
 * Checks the catalogue by walking the groups in order and then the daily group, logging each
 * problem and gathering the outcomes as bit flags. One dictionary of level ids is passed through
 * all the groups, which is how a level listed in two of them is noticed. The thumbnail reader is a
 * parameter, so the walk itself does not depend on loading templates.
 */
#include "shell/MetaDef.h"

#include "engine/base/Log.h"

VERMELO_ASSET(MetaDef, "MetaDef");

using CheckResult = MetaDef::CheckResult;

namespace {
// Thumbnails and templates live in different folders; names are compared without them.
std::string BaseName(const std::string& name) {
  auto slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A thumbnail as a component writes it: a record name, or a reference to a record.
std::string ThumbnailNameOf(const Engine::Json& j) {
  // Both "thumbnails/House" and {"asset": "thumbnails/House"} give "thumbnails/House"; another
  // shape gives an empty name, which the check reports as a null thumbnail.
  if (j.is_string()) return j.get<std::string>();
  if (j.is_object())
    if (auto a = j.find("asset"); a != j.end() && a->is_string()) return a->get<std::string>();
  return {};
}
}  // namespace

bool MetaDef::HasFlag(CheckResult a, CheckResult b) { return (a & b) == b; }

MetaDef::LevelThumbnail MetaDef::ReadThumbnailFromTemplate(const LevelDef& level) {
  LevelThumbnail out;
  Engine::GameObject* root = level.template_.TryGet(out.problem);
  if (!root) return out;
  out.templateFound = true;
  for (const auto& component : root->Components()) {
    Engine::Json fields = Engine::Json::object();
    // The component writes its fields into a scratch object, so the thumbnail can be read without
    // knowing the component's type.
    Engine::Archive ar(fields, false, nullptr);
    component->Fields(ar);
    auto it = fields.find("thumbnail");
    if (it == fields.end()) continue;
    out.thumbnailName = ThumbnailNameOf(*it);
    out.hasThumbnail = !out.thumbnailName.empty();
    // The first component with the field settles it, even when its value is empty; later
    // components are not asked.
    break;
  }
  return out;
}

CheckResult MetaDef::CheckGroup(std::map<std::string, std::string>& currentDic, const LevelGroup& group,
                                const ThumbnailReader& readThumbnail) const {
  CheckResult groupResult = CheckResult::None;
  for (const LevelDef& level : group.levels) {
    CheckResult result = CheckResult::None;
    const std::string& id = level.LevelId();
    if (id.empty()) {
      Engine::Log::Error("ERROR : a level from group " + group.name + " names no template.");
      groupResult |= CheckResult::Error;
      // Skipped before the dictionary, so an unnamed level is not part of the unique total.
      continue;
    }
    if (auto seen = currentDic.find(id); seen != currentDic.end()) {
      Engine::Log::Error("ERROR : Duplicate level " + id + " from group " + group.name +
                         " already defined in group " + seen->second);
      result |= CheckResult::Error;
    } else {
      // Only the first listing is stored, so later duplicates are reported against that group. A
      // duplicate still has its template and thumbnail checked below.
      currentDic.emplace(id, group.name);
    }
    LevelThumbnail thumb = readThumbnail(level);
    if (!thumb.templateFound) {
      Engine::Log::Error("ERROR : level " + id + " from group " + group.name +
                         " has no template: " + thumb.problem);
      result |= CheckResult::Error;
    } else if (!thumb.hasThumbnail) {
      Engine::Log::Error("ERROR : level " + id + " from group " + group.name + " has a null thumbnail.");
      result |= CheckResult::Error;
    } else if (BaseName(thumb.thumbnailName) != BaseName(id)) {
      Engine::Log::Warning("WARNING : level " + id + " from group " + group.name + " has a thumbnail name (" +
                           thumb.thumbnailName + ") that is not equal to the template's name.");
      result |= CheckResult::Warning;
    }
    // Success is added only by a level without problems. One good level and one with a warning
    // give 1 | 2 = 3.
    groupResult |= result == CheckResult::None ? CheckResult::Success : result;
  }
  return groupResult;
}

bool MetaDef::CheckLevels(std::string* summary, const ThumbnailReader& readThumbnail) const {
  std::map<std::string, std::string> currentDic;
  CheckResult result = CheckResult::None;
  for (size_t i = 0; i < levelsGroups.size(); ++i) {
    if (!levelsGroups[i]) {
      Engine::Log::Error("ERROR : levelsGroups[" + std::to_string(i) + "] names no group.");
      result |= CheckResult::Error;
      continue;
    }
    result |= CheckGroup(currentDic, *levelsGroups[i], readThumbnail);
  }
  if (dailyLevelGroup) {
    result |= CheckGroup(currentDic, *dailyLevelGroup, readThumbnail);
  } else {
    Engine::Log::Error("ERROR : the catalogue has no daily level group.");
    result |= CheckResult::Error;
  }

  std::string text;
  // The flags can be set together, so the worst is tested first: 1 | 2 | 4 = 7 must read as
  // errors, not as OK.
  if (HasFlag(result, CheckResult::Error))
    text = "Errors found! 😱";
  else if (HasFlag(result, CheckResult::Warning))
    text = "Warnings found 😕...";
  else if (HasFlag(result, CheckResult::Success))
    text = "OK 😃";
  else
    text = "No levels were checked ?";
  if (int32_t(result) > int32_t(CheckResult::Success)) text += "\nCheck logs for details.";
  text += "\n\nTotal unique levels : " + std::to_string(currentDic.size());
  if (summary) *summary = text;
  // Equality, not a flag test: 3 fails because of its warning, and 0 fails because no level was
  // checked.
  return result == CheckResult::Success;
}

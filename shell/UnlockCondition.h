#pragma once
// The condition that opens a level or a level group, stored inline in the catalogue.
#include <cstdint>
#include <string>

#include "engine/assets/Archive.h"
#include "shell/UnlockConditionType.h"

class UnlockCondition {
public:
  UnlockConditionType type = UnlockConditionType::UNLOCKED;
  // A completed-level count for LEVEL_COUNT, a gem price for CURRENCY; unused otherwise.
  std::string value;

  UnlockCondition() = default;
  UnlockCondition(UnlockConditionType type, std::string value) : type(type), value(std::move(value)) {}

  void Fields(Engine::Archive& ar) {
    ar("type", type);
    ar("value", value);
  }

  // `value` as a decimal 32-bit integer (surrounding blanks and a sign allowed); 0 when it
  // does not parse, so a broken count opens at once and a broken price costs nothing.
  int32_t GetIntValue() const;
  // The designer input check for `value`: counts and prices must be whole numbers >= 0.
  bool ValidateValue(const std::string& value) const;

  // Parses like GetIntValue; false when the text is not a 32-bit integer.
  static bool TryParseInt(const std::string& text, int32_t& out);
};

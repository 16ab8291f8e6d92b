/*
 * Turns a condition's text into a number: TryParseInt parses strictly, GetIntValue turns a failure
 * into 0, and ValidateValue also refuses negatives for the two types that use a number.
 */
#include "shell/UnlockCondition.h"

#include <cctype>
#include <charconv>

bool UnlockCondition::TryParseInt(const std::string& text, int32_t& out) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // from_chars takes a minus but not a plus.
  if (begin < end && text[begin] == '+') {
    ++begin;
    // Without this, "+-5" would reach from_chars as "-5" and pass.
    if (begin < end && text[begin] == '-') return false;
  }
  if (begin == end) return false;
  int32_t v = 0;
  auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, v);
  // Leftover text ("1.5" stops at the point) and overflow (2147483648) both fail, leaving `out`
  // untouched.
  if (ec != std::errc() || ptr != text.data() + end) return false;
  out = v;
  return true;
}

int32_t UnlockCondition::GetIntValue() const {
  int32_t v = 0;
  return TryParseInt(value, v) ? v : 0;
}

bool UnlockCondition::ValidateValue(const std::string& text) const {
  if (type != UnlockConditionType::LEVEL_COUNT && type != UnlockConditionType::CURRENCY) return true;
  int32_t v = 0;
  return TryParseInt(text, v) && v >= 0;
}

// Unlock conditions from catalogue data: the value text of any condition parses to a bounded
// integer or to 0, the designer check agrees with the parse, and reading a condition from
// arbitrary JSON fails cleanly or gives a condition.
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/assets/Archive.h"
#include "fuzz/FuzzSupport.h"
#include "shell/UnlockCondition.h"

namespace {
// An independent reading of the same rule: optional blanks, an optional sign, decimal digits,
// optional blanks, and a value that fits 32 bits.
bool Reference(const std::string& text, int32_t& out) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string core = text.substr(b, e - b);
  size_t i = 0;
  bool negative = false;
  if (i < core.size() && (core[i] == '+' || core[i] == '-')) negative = core[i++] == '-';
  if (i == core.size()) return false;
  int64_t v = 0;
  for (; i < core.size(); ++i) {
    if (core[i] < '0' || core[i] > '9') return false;
    v = v * 10 + (core[i] - '0');
    if (v > int64_t(1) << 32) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

void CheckValue(const UnlockCondition& c) {
  int32_t expected = 0;
  const bool parses = Reference(c.value, expected);
  FUZZ_CHECK(c.GetIntValue() == (parses ? expected : 0), "GetIntValue of '" + c.value + "'");
  int32_t parsed = 0;
  FUZZ_CHECK(UnlockCondition::TryParseInt(c.value, parsed) == parses, "TryParseInt of '" + c.value + "'");
  const bool counted = c.type == UnlockConditionType::LEVEL_COUNT || c.type == UnlockConditionType::CURRENCY;
  FUZZ_CHECK(c.ValidateValue(c.value) == (!counted || (parses && expected >= 0)),
             "ValidateValue of '" + c.value + "'");
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The bytes as the value text, under every kind of condition.
  for (auto type : {UnlockConditionType::UNLOCKED, UnlockConditionType::LEVEL_COUNT,
                    UnlockConditionType::RV, UnlockConditionType::CURRENCY,
                    static_cast<UnlockConditionType>(size)})
    CheckValue(UnlockCondition(type, text));

  // The bytes as a condition in catalogue data.
  Engine::Json node = Engine::Json::parse(text, nullptr, false);
  if (node.is_discarded()) return 0;
  UnlockCondition read;
  try {
    if (!node.is_object()) return 0;
    Engine::Archive ar(node, true, nullptr, "condition");
    read.Fields(ar);
  } catch (const Engine::SerializationError& e) {
    FUZZ_CHECK(std::string(e.what()).find("member 'condition.") != std::string::npos, e.what());
    return 0;
  }
  CheckValue(read);
  // Written and read again it is the same condition.
  Engine::Json written = Engine::Json::object();
  Engine::Archive out(written, false, nullptr);
  read.Fields(out);
  UnlockCondition back;
  Engine::Archive in(written, true, nullptr);
  back.Fields(in);
  FUZZ_CHECK(back.type == read.type && back.value == read.value, written.dump());
  return 0;
}

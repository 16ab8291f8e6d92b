// LocalizeFormat with a designer text and arguments both taken from the input: the text is
// either formatted or returned as it is with the warning naming the key, and a text without
// braces always comes back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "fuzz/FuzzSupport.h"
#include "toolkit/localization/CompositeFormat.h"
#include "toolkit/localization/LocaleDef.h"
#include "toolkit/localization/LocalizationManager.h"

using namespace Kesto::Toolkit::Localization;

namespace {
Engine::Scene* scene = nullptr;
LocalizationManager* manager = nullptr;

FormatArg NextArg(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 10)) {
    case 0: return FormatArg(in.ConsumeRandomLengthString(24));
    case 1: return FormatArg(in.ConsumeIntegral<int32_t>());
    case 2: return FormatArg(in.ConsumeIntegral<int64_t>());
    case 3: return FormatArg(in.ConsumeIntegral<uint64_t>());
    case 4: return FormatArg(in.ConsumeIntegral<uint8_t>());
    case 5: return FormatArg(in.ConsumeIntegral<int16_t>());
    case 6: return FormatArg(in.ConsumeBool());
    case 7: return FormatArg(static_cast<char>(in.ConsumeIntegral<uint8_t>()));
    case 8: {  // any bit pattern: NaN, infinities, subnormals
      uint64_t bits = in.ConsumeIntegral<uint64_t>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return FormatArg(d);
    }
    case 9: {
      uint32_t bits = in.ConsumeIntegral<uint32_t>();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return FormatArg(f);
    }
    default: return FormatArg(in.ConsumeFloatingPoint<double>());
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::QuietLog();
  Engine::Time::Reset();
  scene = new Engine::Scene();  // lives for the whole run
  manager = scene->CreateGameObject("Localization")->AddComponent<LocalizationManager>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<FormatArg> args;
  const int count = in.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < count; ++i) args.push_back(NextArg(in));
  std::string key = in.ConsumeRandomLengthString(16);
  if (key.empty()) key = "k";
  const std::string text = in.ConsumeRemainingBytesAsString();

  auto locale = std::make_shared<LocaleDef>();
  locale->keys.Add(key, text);
  manager->TestLocale(locale);

  Fuzz::Logged().clear();
  const std::string result = manager->LocalizeFormat(key, args);
  std::string direct;
  const bool fits = CompositeFormat::TryFormat(text, args, direct);
  if (fits) {
    FUZZ_CHECK(result == direct, "the manager formats like the formatter");
    FUZZ_CHECK(Fuzz::Logged().empty(), "a fitting text logs nothing");
  } else {
    FUZZ_CHECK(result == text, "a text that does not fit comes back as it is");
    FUZZ_CHECK(Fuzz::Logged().size() == 1 &&
                   Fuzz::Logged()[0].message == "Locale key " + key + " does not match the required format",
               "one warning naming the key");
  }
  if (text.find_first_of("{}") == std::string::npos)
    FUZZ_CHECK(fits && result == text, "a text without placeholders is itself");
  // Output is bounded by the text: each placeholder adds at most its widest value.
  FUZZ_CHECK(result.size() <= text.size() * (CompositeFormat::kMaxAlignment + 512) + 1,
             std::to_string(result.size()));
  return 0;
}

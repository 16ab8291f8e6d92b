#pragma once
// Reports play to the analytics service: a game's start and end, the completed-level count,
// whether the colour was changed during a game, and every gem spent or granted. Nothing else
// is sent.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "shell/AppController.h"
#include "shell/ResourceItemType.h"

class AnalyticsController : public Engine::Component {
public:
  // Designer settings.
  Engine::Ref<AppController> app;
  std::string endpoint;  // where batches of events are sent; empty: the local file only
  // This run's endpoint (the --analytics flag), in place of the designer's when set.
  static inline std::string endpointOverride;

  void Fields(Engine::Archive& ar) override;

  static const char* CurrencyName();  // "Gems"
  static const char* ItemTypeName(ResourceItemType type);

protected:
  void Start() override;
  void OnDestroy() override;

private:
  void OnGameStarted();
  void OnGameEnded();
  void OnColorGroupModified();
  void OnBuyWithCurrency(ResourceItemType type, std::string item, int32_t price);
  void OnGainCurrency(ResourceItemType type, std::string item, int32_t amount);
  std::string LevelName() const;
};

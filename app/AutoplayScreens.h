#pragma once
// The autoplay's way through the screens between levels, as a player goes: the finish screen
// (snapshot, continue, the rating popup declined), then the gallery, where the next level is
// scrolled into view and tapped; a group or level sold for gems is bought there first.
#include <string>

#include "app/UiPilot.h"

class AppController;
class LevelDef;
class LevelGroup;
class MetaDef;

// What the gallery offers next, in catalogue order (the groups, then the open daily levels):
// the first open level not yet finished, or the first one sold for gems that the gems pay for
// (a priced level, or the first level of a priced group, which is then bought). When nothing
// else is left to play and the gems cannot pay for what is still for sale, that is chosen
// with `needsGems` set. With everything finished, the first open level is played again.
struct NextLevel {
  const LevelDef* level = nullptr;
  const LevelGroup* groupToBuy = nullptr;  // bought through its panel before the level
  int price = 0;                           // gems the purchase needs; 0 when nothing is bought
  bool needsGems = false;                  // the gems earned cannot pay `price`
  std::string Describe() const;            // what is bought, for the output
};
NextLevel ChooseNextLevel(AppController& app, const MetaDef& meta);

class AutoplayScreens {
public:
  AutoplayScreens(Engine::Scene& scene, AppController& app, float frameSeconds)
      : scene(scene), app(app), pilot(scene, frameSeconds) {}

  // From the end of a won level back to the gallery, through the finish screen: takes the
  // snapshot (checking its file was written) and continues, declining the rating popup when
  // it shows. `ratingShown` tells whether the popup was shown.
  bool LeaveFinishedLevel(bool& ratingShown, std::string& error);
  // In the gallery: buys what `next` needs and taps the level's tile; true once it plays.
  bool StartFromGallery(const NextLevel& next, std::string& error);

private:
  Engine::Scene& scene;
  AppController& app;
  UiPilot pilot;
};

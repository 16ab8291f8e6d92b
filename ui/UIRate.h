#pragma once
// The popup that asks for a store rating on the way out of the finish screen. Whether to ask
// is the application controller's rule; the popup reports whether the player went to rate,
// once, to whoever asked for it to be shown.
#include <functional>

#include "ui/UIMenu.h"

class UIRate : public UIMenu {
public:
  using Callback = std::function<void(bool rated)>;

  // Run time.
  bool rated = false;  // the player chose to rate during this showing
  Callback callback;

  // Shows the popup when the rating rules ask for it; otherwise reports false at once.
  void ShowIfNeeded(Callback onDone);
  void Show() override;
  void Hide() override;
  // Bound to the popup's buttons.
  void Rate();
  void No();
  // Shows the popup with nobody waiting for the answer (a control in the scene).
  void AskRating();
  // Runs the stored callback at most once.
  void NotifyCallback(bool wasRated);
};

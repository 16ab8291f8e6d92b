#pragma once
#include "engine/assets/Archive.h"
#include "engine/base/Color.h"

// One palette entry through which the player cycles a colour group's colour.
struct PaintColorDef {
  Engine::Color color = Engine::Color::White();
  void Fields(Engine::Archive& ar) {
    ar("color", color);
    // Designers' palette colours are always opaque.
    if (ar.IsReading()) color.a = 1;
  }
};

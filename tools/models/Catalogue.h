#pragma once
// The models of the later level groups (kitchen, toys, seaside) and of the daily art, built
// from the shapes in Shapes.h. Each part is in the level's own space and is one paint target;
// parts with the same colour make one colour group.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

struct CataloguePart {
  std::string name;
  std::shared_ptr<Engine::Mesh> mesh;
  std::string color;  // "#RRGGBB"
};

struct CatalogueModel {
  std::string name;
  std::vector<CataloguePart> parts;
};

std::vector<CatalogueModel> CatalogueModels();

#pragma once
// How a renderer draws: a shader by name, a main colour and a few named float and colour
// properties. The version moves on every change so the renderer re-sends only what changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Color.h"

namespace Engine {

struct MaterialFloat {
  std::string name;
  float value = 0;
  void Fields(Archive& ar);
};

struct MaterialColor {
  std::string name;
  Color value = Color::White();
  void Fields(Archive& ar);
};

class Material : public Asset {
public:
  // The name the main colour also answers to through Get/SetColor(name).
  static constexpr const char* MainColorName = "_Color";

  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  const Color& color() const { return mainColor; }
  void SetColor(const Color& c);

  const std::string& shaderName() const { return shader; }
  void SetShaderName(std::string name);

  bool HasProperty(const std::string& name) const;
  // 0 when absent.
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  // White when absent.
  Color GetColor(const std::string& name) const;
  void SetColor(const std::string& name, const Color& value);
  const std::vector<MaterialFloat>& floats() const { return floatProps; }
  const std::vector<MaterialColor>& colors() const { return colorProps; }

  // An independent copy named "<name> (Instance)".
  std::shared_ptr<Material> Clone() const;
  uint64_t Version() const { return version; }

  void Fields(Archive& ar) override;

private:
  std::string shader = "Standard";
  Color mainColor = Color::White();
  std::vector<MaterialFloat> floatProps;
  std::vector<MaterialColor> colorProps;
  uint64_t version = 1;
};

}  // namespace Engine

/*
 * Holds a material's shader name, main colour and named properties, and raises the version on each
 * write so that a change can be noticed by comparing numbers. Named properties sit in two lists
 * searched from the front; the main colour is kept apart, and the by-name colour calls check for
 * its name before looking in the list.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/assets/Archive.h"

namespace Engine {

VERMELO_ASSET(Material, "Material");

void MaterialFloat::Fields(Archive& ar) {
  ar("name", name);
  ar("value", value);
}

void MaterialColor::Fields(Archive& ar) {
  ar("name", name);
  ar("value", value);
}

namespace {
template <class P>
auto FindProp(std::vector<P>& props, const std::string& name) {
  return std::find_if(props.begin(), props.end(), [&](const P& p) { return p.name == name; });
}
template <class P>
auto FindProp(const std::vector<P>& props, const std::string& name) {
  return std::find_if(props.begin(), props.end(), [&](const P& p) { return p.name == name; });
}
}  // namespace

void Material::SetColor(const Color& c) {
  mainColor = c;
  ++version;
}

void Material::SetShaderName(std::string name) {
  shader = std::move(name);
  ++version;
}

bool Material::HasProperty(const std::string& name) const {
  return name == MainColorName || FindProp(floatProps, name) != floatProps.end() ||
         FindProp(colorProps, name) != colorProps.end();
}

float Material::GetFloat(const std::string& name) const {
  auto it = FindProp(floatProps, name);
  return it == floatProps.end() ? 0.0f : it->value;
}

void Material::SetFloat(const std::string& name, float value) {
  auto it = FindProp(floatProps, name);
  if (it == floatProps.end())
    floatProps.push_back({name, value});
  else
    it->value = value;
  ++version;
}

Color Material::GetColor(const std::string& name) const {
  if (name == MainColorName) return mainColor;
  auto it = FindProp(colorProps, name);
  return it == colorProps.end() ? Color::White() : it->value;
}

void Material::SetColor(const std::string& name, const Color& value) {
  // The main colour is not added to colorProps here; the other overload also raises the version.
  if (name == MainColorName) return SetColor(value);
  auto it = FindProp(colorProps, name);
  if (it == colorProps.end())
    colorProps.push_back({name, value});
  else
    it->value = value;
  ++version;
}

// The copy starts again at version 1, so versions compare only within one material, not between a
// material and its copy.
std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader);
  m->name = name + " (Instance)";
  m->mainColor = mainColor;
  m->floatProps = floatProps;
  m->colorProps = colorProps;
  return m;
}

void Material::Fields(Archive& ar) {
  ar("color", mainColor);
  ar("shader", shader);
  ar("floats", floatProps);
  ar("colors", colorProps);
  // Loading writes the fields directly, past the setters, so the version is raised here.
  if (ar.IsReading()) ++version;
}

}  // namespace Engine

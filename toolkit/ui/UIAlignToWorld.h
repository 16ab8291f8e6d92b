#pragma once
// Labels that stand over a place in the 3D world (a world point, or an object's position),
// aligned at their first frame, on request, and every frame while keepAligned is set.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace Kesto::Toolkit {

class UIAlignToWorldPosition : public Engine::Component {
public:
  Engine::Vector3 targetPosition{0, 0, 0};
  bool keepAligned = false;
  Engine::Ref<Engine::UI::RectTransform> rectTransform;  // its own when not set

  void Fields(Engine::Archive& ar) override;
  void AlignNow();

protected:
  void Start() override;
  void Update() override;
};

class UIAlignToWorldTarget : public Engine::Component {
public:
  Engine::Ref<Engine::Transform> target;
  bool keepAligned = false;
  Engine::Ref<Engine::UI::RectTransform> rectTransform;

  void Fields(Engine::Archive& ar) override;
  // Nothing while there is no target.
  void AlignNow();

protected:
  void Start() override;
  void Update() override;
};

}  // namespace Kesto::Toolkit

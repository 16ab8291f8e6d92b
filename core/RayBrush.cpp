/*
 * While the pointer is held, casts a ray from the main camera through it and paints around the hit
 * point in the current colour. Awake picks the first colour and each release the next.
 */
#include "core/RayBrush.h"

#include "core/Paintable.h"
#include "engine/assets/Archive.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

using namespace Engine;

VERMELO_COMPONENT(RayBrush, "RayBrush");

void RayBrush::Fields(Archive& ar) {
  ar("paintInRadius", paintInRadius);
  ar("paintOutRadius", paintOutRadius);
}

void RayBrush::PickColor() { color = Color::HSVToRGB(Random::Shared().Range(0, 1), 0.5f, 1); }

void RayBrush::Awake() { PickColor(); }

void RayBrush::Update() {
  if (Input::GetPointer()) {
    if (Camera* cam = Camera::main()) {
      Ray ray = cam->ScreenPointToRay(Vector3(Input::pointerPosition(), 0));
      RaycastHit hit;
      if (Physics::Raycast(ray.origin, ray.direction, hit)) {
        // Searching with the outer radius finds neighbouring surfaces the splash also reaches, not
        // only the one the ray hit.
        for (Collider* c : Physics::OverlapSphere(hit.point, paintOutRadius))
          if (auto* p = c ? c->gameObject()->GetComponent<Paintable>() : nullptr)
            p->ApplyPaint(hit.point, paintInRadius, paintOutRadius, color);
      }
    }
  }
  // Changing on release keeps one colour through a whole stroke.
  if (Input::GetPointerUp()) PickColor();
}

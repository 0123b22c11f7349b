/*
 * Adding or removing a mask makes the element look its parts up again; switching it only marks the
 * canvas's structure dirty.
 */
#include "engine/ui/Mask.h"

#include "engine/Object.h"
#include "engine/ui/RectTransform.h"

namespace Kelvarin::Engine::Ui {

void Mask::OnCreate() { RequireRect(GetObject()).PartsChanged(); }

void Mask::OnDestroy() {
  if (RectTransform* r = RectOf(GetObject())) r->PartsChanged();
}

void Mask::Changed() {
  if (RectTransform* r = RectOf(GetObject())) r->MarkDirty(Dirt::Structure);
}

}  // namespace Kelvarin::Engine::Ui

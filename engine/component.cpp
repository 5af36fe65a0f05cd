#include "engine/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Owned components go first, the last created first; each unlinks itself.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) {
    auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end()) siblings.erase(it);
  }
}

#pragma once
// Owner-based lifetime: a component created with an owner is destroyed by it.
#include <vector>

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;  // owned, destroyed last-created first
};

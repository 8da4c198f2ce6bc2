#pragma once
// Base of every behaviour component. The engine calls the hooks at fixed moments of the
// frame (see engine.hpp for the order). A component belongs to one GameObject for its
// whole life and is destroyed with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Engine;
class Collider;     // defined by the physics layer
struct Collision;   // defined by the physics layer

// The operations a component lets the delayed-call timer reach by name.
class OperationTable {
 public:
  template <typename C>
  void add(std::string name, void (C::*method)()) {
    C* self = static_cast<C*>(owner_);
    ops_[std::move(name)] = [self, method] { (self->*method)(); };
  }
  void add(std::string name, std::function<void()> fn) { ops_[std::move(name)] = std::move(fn); }
  const std::function<void()>* find(std::string_view name) const;
  bool empty() const { return ops_.empty(); }

 private:
  friend class Component;
  explicit OperationTable(class Component* owner) : owner_(owner) {}
  class Component* owner_;
  std::unordered_map<std::string, std::function<void()>> ops_;
};

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  // Calls onEnable/onDisable when the change is visible (the object is active).
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Destroyed at the end of this frame.
  bool destroyPending() const { return destroyPending_; }
  // The class name, for log lines.
  std::string typeName() const;

  // Hooks. Defaults do nothing.
  virtual void awake() {}
  virtual void start() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onGui() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onDestroy() {}

  // Delayed calls by operation name, in scaled seconds. An unknown name is logged and
  // nothing is scheduled. Calls keep running while the component is disabled or its
  // object inactive, and end when it is destroyed.
  void invoke(std::string_view operation, float delay);
  void invokeRepeating(std::string_view operation, float delay, float period);
  void cancelInvoke();
  void cancelInvoke(std::string_view operation);
  bool isInvoking() const;
  bool isInvoking(std::string_view operation) const;
  // Calls an operation by name at once; false if the component has none of that name.
  bool callOperation(std::string_view operation);

  // Routines run until their first wait at once, then resume from the frame loop.
  // They end when the component is destroyed or its object is deactivated.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

 protected:
  // Lists the operations that delayed calls may name; called once, on first use.
  virtual void declareOperations(OperationTable&) {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;

  const OperationTable& operations();
  // Made when the component joins its scene, so that its first invoke allocates nothing.
  void declareOperationsOnce();

  GameObject* gameObject_ = nullptr;
  std::unique_ptr<OperationTable> operations_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;   // onEnable ran and onDisable has not yet
  bool destroyPending_ = false;
  bool operationsDeclared_ = false;
  // The scheduler's first pending call of this component (none: all bits set).
  friend class Scheduler;
  mutable std::uint32_t firstCall_ = ~std::uint32_t{0};
};

}  // namespace engine

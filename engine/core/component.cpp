/*
 * Handles a component's side of enabling, delayed calls and routines, leaving the hooks to its
 * scene and the timing to the engine's scheduler. Operations are gathered once into a table by
 * name; a delayed call finds its function there and is scheduled with the component as owner, the
 * key by which it is later cancelled or queried. The scheduler is reached through the game object,
 * so delayed calls need one attached.
 */
#include "engine/core/component.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"

namespace engine {

const std::function<void()>* OperationTable::find(std::string_view name) const {
  for (auto& [key, fn] : ops_)
    if (key == name) return &fn;
  return nullptr;
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is stored even when no hook may run, so a later activation can go by it.
  if (!gameObject_ || destroyPending_) return;
  Scene& scene = gameObject_->scene();
  if (!scene.isLive() || !gameObject_->activeInHierarchy()) return;
  if (enabled) {
    if (!awoken_) scene.wake(*this);
    // Waking can run code that changes this component's state, so both flags are read after it.
    if (enabled_ && !enableCalled_) scene.enable(*this);
  } else if (enableCalled_) {
    scene.disable(*this);
  }
}

std::string Component::typeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  // The demangled name is allocated with malloc and belongs to the caller; freeing null does
  // nothing.
  std::free(demangled);
  return name;
}

void Component::declareOperationsOnce() {
  if (operationsDeclared_) return;
  operationsDeclared_ = true;
  OperationTable table(this);
  declareOperations(table);
  // A component without operations keeps a null table, and the flag set above stops it from being
  // asked again.
  if (!table.empty()) operations_.reset(new OperationTable(std::move(table)));
}

const OperationTable& Component::operations() {
  declareOperationsOnce();
  static const OperationTable none(nullptr);
  return operations_ ? *operations_ : none;
}

bool Component::callOperation(std::string_view operation) {
  const auto* fn = operations().find(operation);
  if (!fn) return false;
  (*fn)();
  return true;
}

void Component::invoke(std::string_view operation, float delay) {
  // A single call is a repeating one with period 0.
  invokeRepeating(operation, delay, 0.0f);
}

void Component::invokeRepeating(std::string_view operation, float delay, float period) {
  const auto* fn = operations().find(operation);
  if (!fn) {
    log::error(typeName(), " has no operation named \"", operation, "\" to invoke");
    return;
  }
  engine().scheduler().scheduleOperation(this, operation, *fn, static_cast<double>(delay),
                                         static_cast<double>(period));
}

void Component::cancelInvoke() { engine().scheduler().cancel(this); }
void Component::cancelInvoke(std::string_view operation) { engine().scheduler().cancel(this, operation); }
bool Component::isInvoking() const { return engine().scheduler().isPending(this); }
bool Component::isInvoking(std::string_view operation) const {
  return engine().scheduler().isPending(this, operation);
}

RoutineId Component::startRoutine(Routine routine) {
  // Only the object's state counts here: a disabled component on an active object can still start
  // a routine. A refusal returns 0.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyPending_) {
    log::warn(typeName(), " on \"", gameObject_ ? gameObject_->name() : "", "\" cannot start a routine while inactive");
    return 0;
  }
  return engine().scheduler().start(this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { engine().scheduler().stop(id); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(this); }

}  // namespace engine

#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/contacts.hpp"
#include "engine/physics/joints.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {
namespace {

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

btTransform poseOf(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

// Whether game code has moved an object since the world last placed it: the last pose was
// worked out from the same transform by the same function, so an object left alone gives
// the same numbers to the bit. (A tolerance would not do: the rotation's dot product of a
// quaternion with itself can miss 1 by more than a float's epsilon, and every step would
// then move a static piece.)
bool moved(const btTransform& now, const btTransform& last) { return !(now == last); }

bool samePose(const btTransform& a, const btTransform& b) {
  const float kEps = 1e-5f;
  return (a.getOrigin() - b.getOrigin()).length2() < kEps * kEps &&
         std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Bullet takes and returns small blocks on every step (broadphase tree nodes as bodies
// move between its stages, contact bookkeeping). A free list per size class hands the
// same blocks back, so a steady step asks the heap for nothing. Every block carries its
// class in a header; larger ones go straight to the heap. Installed before main, so no
// block Bullet frees was taken anywhere else; the pool lives as long as the process.
class BulletBlocks {
 public:
  static void* take(std::size_t size) { return pool().takeBlock(size); }
  static void give(void* block) { pool().giveBlock(block); }

 private:
  static constexpr std::size_t kHeader = 16, kGranule = 16, kClasses = 32;  // pooled up to 512 bytes
  struct FreeBlock {
    FreeBlock* next;
  };

  static BulletBlocks& pool() {
    static BulletBlocks* blocks = new BulletBlocks;
    return *blocks;
  }

  void* takeBlock(std::size_t size) {
    const std::size_t cls = std::max<std::size_t>(1, (size + kGranule - 1) / kGranule);
    const bool pooled = cls <= kClasses;
    if (pooled) {
      std::lock_guard lock(mutex_);
      if (FreeBlock* block = free_[cls - 1]) {
        free_[cls - 1] = block->next;
        return block;
      }
    }
    auto* raw = static_cast<std::size_t*>(std::malloc(kHeader + (pooled ? cls * kGranule : size)));
    if (!raw) return nullptr;
    raw[0] = pooled ? cls : 0;
    return reinterpret_cast<char*>(raw) + kHeader;
  }

  void giveBlock(void* block) {
    if (!block) return;
    auto* raw = reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader);
    const std::size_t cls = raw[0];
    if (cls == 0) {
      std::free(raw);
      return;
    }
    std::lock_guard lock(mutex_);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[cls - 1];
    free_[cls - 1] = freed;
  }

  std::mutex mutex_;
  FreeBlock* free_[kClasses] = {};
};

[[maybe_unused]] const bool kBulletBlocksInstalled = [] {
  btAlignedAllocSetCustom(&BulletBlocks::take, &BulletBlocks::give);
  return true;
}();

int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

struct BodyEntry;

// What a Bullet collision object stands for: a body (with its colliders in compound
// order) or one collider on its own (static, or a trigger).
struct ObjectInfo {
  BodyEntry* body = nullptr;
  Collider* single = nullptr;
  Rigidbody* carrier = nullptr;  // the body a single collider rides on, as found when it was placed
  Collider* colliderAt(int childIndex) const;
  Rigidbody* rigidbody() const;
};

struct ColliderEntry {
  PhysicsWorld::Impl* world = nullptr;
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;  // mesh colliders keep their triangles here
  contacts::MeshTriangles triangleTable;      // and again as the sphere test reads them
  glm::vec3 shapeScale{1.0f};
  // Set for colliders that stand alone in the world (static ones and triggers).
  std::unique_ptr<btCollisionObject> object;
  ObjectInfo info;
  BodyEntry* partOf = nullptr;  // the body whose compound holds this shape
  bool inWorld = false;
  bool live = false;  // enabled on an active object at the last sync
  btTransform lastPose;
  // What lastPose was worked out from: the collider's centre and the local pose of every
  // transform from its own up to the root. Static pieces compare these instead of walking
  // the matrices up the tree on every step.
  struct Link {
    const Transform* transform;
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
  };
  std::vector<Link> posedFrom;
  glm::vec3 posedCentre{0.0f};

  bool sameAsPosed() const {
    if (posedFrom.empty() || collider->center != posedCentre) return false;
    std::size_t i = 0;
    for (const Transform* t = &collider->transform(); t; t = t->parent(), ++i) {
      if (i == posedFrom.size()) return false;
      const Link& l = posedFrom[i];
      if (l.transform != t || l.position != t->localPosition || l.rotation != t->localRotation || l.scale != t->localScale)
        return false;
    }
    return i == posedFrom.size();
  }
  void notePosed() {
    posedFrom.clear();
    for (const Transform* t = &collider->transform(); t; t = t->parent())
      posedFrom.push_back({t, t->localPosition, t->localRotation, t->localScale});
    posedCentre = collider->center;
  }
};

struct BodyEntry {
  PhysicsWorld::Impl* world = nullptr;
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // null when the single shape is used directly
  btCollisionShape* shape = nullptr;
  std::vector<Collider*> colliders;  // solid colliders, in compound child order
  std::vector<Collider*> previousColliders;
  ObjectInfo info;
  bool inWorld = false;
  bool rebuilt = false;
  bool warned = false;
  bool live = false;
  float mass = -1.0f;
  bool kinematic = false;
  bool gravity = true;
  int depth = 0;
  btTransform lastPose;
  // Gathered force and torque, applied again before every sub-step.
  btVector3 force{0, 0, 0};
  btVector3 torque{0, 0, 0};
  float dragFactor = 1.0f;
  float angularDragFactor = 1.0f;
  glm::vec3 startVelocity{0.0f};  // before this step's contacts, for Collision::relativeVelocity
};

struct JointEntry {
  PhysicsWorld::Impl* world = nullptr;
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;
  bool live = false;
};

Collider* ObjectInfo::colliderAt(int childIndex) const {
  if (single) return single;
  if (!body || body->colliders.empty()) return nullptr;
  if (!body->compound) return body->colliders.front();
  if (childIndex < 0 || childIndex >= int(body->colliders.size())) return nullptr;
  return body->colliders[std::size_t(childIndex)];
}

Rigidbody* ObjectInfo::rigidbody() const { return body ? body->rb : carrier; }

namespace {

// Two colliders touching in this step; a < b by address so each pair has one key.
struct Touch {
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool trigger = false;
  ContactPoint first;  // as seen from a
  bool operator<(const Touch& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool same(const Touch& o) const { return a == o.a && b == o.b; }
};

// Layers, triggers and bodies that must not meet are filtered before Bullet pairs them.
struct LayerFilter : btOverlapFilterCallback {
  const LayerMatrix* layers = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* i0 = static_cast<ObjectInfo*>(o0->getUserPointer());
    auto* i1 = static_cast<ObjectInfo*>(o1->getUserPointer());
    if (!i0 || !i1) return true;
    const bool t0 = i0->single && i0->single->isTrigger;
    const bool t1 = i1->single && i1->single->isTrigger;
    if (t0 && t1) return false;
    Rigidbody* r0 = i0->rigidbody();
    Rigidbody* r1 = i1->rigidbody();
    if (r0 && r0 == r1) return false;
    if (!r0 && !r1) return false;  // two static colliders never report anything
    const GameObject& g0 = i0->body ? i0->body->rb->gameObject() : i0->single->gameObject();
    const GameObject& g1 = i1->body ? i1->body->rb->gameObject() : i1->single->gameObject();
    return layers->collide(g0.layer(), g1.layer());
  }
};

// A kinematic body sets off triggers, but two solids neither of which moves under forces
// are skipped (a kinematic one against the static track would cost contacts every sub-step).
// A trigger only needs to know what touches it: those pairs skip Bullet's contact
// manifolds (a wheel inside a long zone costs a penetration depth search on every
// sub-step otherwise) and go straight onto the list of touches.
struct Dispatcher : btCollisionDispatcher {
  std::vector<Touch>* touches = nullptr;

  explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&Dispatcher::near);
    contacts::installSphereMeshContacts(*this);
  }

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    const bool aTrigger = !a->hasContactResponse();
    const bool bTrigger = !b->hasContactResponse();
    if ((aTrigger && b->isKinematicObject()) || (bTrigger && a->isKinematicObject())) return true;
    // Two solids that neither move under forces push nothing and report nothing.
    if (!aTrigger && !bTrigger && a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }

  static void near(btBroadphasePair& pair, btCollisionDispatcher& base, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto& self = static_cast<Dispatcher&>(base);
    if ((o0->hasContactResponse() && o1->hasContactResponse()) || !self.touches) {
      defaultNearCallback(pair, base, info);
      return;
    }
    if (!self.needsCollision(o0, o1)) return;
    auto* i0 = static_cast<const ObjectInfo*>(o0->getUserPointer());
    auto* i1 = static_cast<const ObjectInfo*>(o1->getUserPointer());
    const bool handled = i0 && i1 && contacts::forEachTouchingPart(*o0, *o1, [&](int part0, int part1) {
      Collider* c0 = i0->colliderAt(part0);
      Collider* c1 = i1->colliderAt(part1);
      if (!c0 || !c1 || c0 == c1) return;
      Touch t;
      t.trigger = true;
      t.a = std::min(c0, c1);
      t.b = std::max(c0, c1);
      self.touches->push_back(t);
    });
    if (!handled) {
      defaultNearCallback(pair, base, info);
      return;
    }
    if (pair.m_algorithm) {  // left over from before the collider became a trigger
      pair.m_algorithm->~btCollisionAlgorithm();
      base.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
  }
};

// The nearest hit that is not a trigger, on the layers of the mask.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  unsigned mask = ~0u;
  int childIndex = -1;
  RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!o->hasContactResponse()) return false;
    auto* info = static_cast<ObjectInfo*>(o->getUserPointer());
    if (!info) return false;
    const GameObject& g = info->body ? info->body->rb->gameObject() : info->single->gameObject();
    const int layer = g.layer();
    return layer >= 0 && layer < 32 && (mask & (1u << unsigned(layer)));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

// Bullet's pools hold 4096 contact manifolds and algorithms by default, 4 MB touched up
// front; the busiest level (a train of eight, traffic, crossings) keeps about fifty.
// Past the pool Bullet takes blocks from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  // Bullet sizes the pool's blocks by its own algorithms; ours keeps the triangles it found.
  info.m_customCollisionAlgorithmMaxElementSize = contacts::sphereMeshAlgorithmSize();
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  PhysicsSettings settings;
  LayerMatrix layers;
  bool layersChanged = false;
  bool dirty = true;

  btDefaultCollisionConfiguration config{poolSizes()};
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerFilter filter;

  std::vector<std::unique_ptr<BodyEntry>> bodies;
  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<std::unique_ptr<JointEntry>> joints;
  std::vector<BodyEntry*> stepped;  // bodies in the world, parents before children

  std::vector<Touch> touches;  // gathered over the sub-steps of this step
  std::vector<Touch> previous;
  Collision collisionScratch;  // handed to collision handlers, refilled for each
  std::vector<Component*> recipients;
  float subStep = 0.002f;
  glm::vec3 appliedGravity{0.0f};

  explicit Impl(PhysicsSettings s) : settings(s) {
    filter.layers = &layers;
    // Static pieces keep their bounds; the sync refreshes the ones game code moves.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setInternalTickCallback(&Impl::afterTick, this, false);
    appliedGravity = settings.gravity;
    world.setGravity(bt(appliedGravity));
    dispatcher.touches = &touches;
    touches.reserve(256);
    previous.reserve(256);
    recipients.reserve(32);
  }

  ~Impl() { clearAll(); }

  // ---- lifetime of the records

  void clearAll() {
    for (auto& j : joints) dropJoint(*j);
    for (auto& c : colliders) removeCollider(*c);
    for (auto& b : bodies) removeBody(*b);
    for (auto& j : joints) j->joint->physicsHandle = nullptr;
    for (auto& c : colliders) c->collider->physicsHandle = nullptr;
    for (auto& b : bodies) b->rb->physicsHandle = nullptr;
    joints.clear();
    colliders.clear();
    bodies.clear();
    stepped.clear();
    touches.clear();
    previous.clear();
  }

  void forgetCollider(Collider& c) {
    auto* e = static_cast<ColliderEntry*>(c.physicsHandle);
    c.physicsHandle = nullptr;
    if (!e) return;
    if (e->partOf) detachFromBody(*e->partOf, &c);
    removeCollider(*e);
    forgetTouches(&c);
    std::erase_if(colliders, [e](const auto& p) { return p.get() == e; });
    dirty = true;
  }

  void forgetBody(Rigidbody& rb) {
    auto* e = static_cast<BodyEntry*>(rb.physicsHandle);
    rb.physicsHandle = nullptr;
    if (!e) return;
    for (auto& j : joints)
      if (j->a == e || j->b == e) dropJoint(*j);
    for (auto& c : colliders) {
      if (c->partOf == e) c->partOf = nullptr;
      if (c->info.carrier == &rb) {  // placed again, unattached, at the next sync
        removeCollider(*c);
        c->info.carrier = nullptr;
      }
    }
    removeBody(*e);
    std::erase(stepped, e);
    std::erase_if(bodies, [e](const auto& p) { return p.get() == e; });
    dirty = true;
  }

  void forgetJoint(Joint& j) {
    auto* e = static_cast<JointEntry*>(j.physicsHandle);
    j.physicsHandle = nullptr;
    if (!e) return;
    dropJoint(*e);
    std::erase_if(joints, [e](const auto& p) { return p.get() == e; });
  }

  void forgetTouches(const Collider* c) {
    std::erase_if(previous, [c](const Touch& t) { return t.a == c || t.b == c; });
    std::erase_if(touches, [c](const Touch& t) { return t.a == c || t.b == c; });
  }

  void removeCollider(ColliderEntry& e) {
    if (e.inWorld && e.object) world.removeCollisionObject(e.object.get());
    e.inWorld = false;
  }

  void removeBody(BodyEntry& e) {
    if (e.inWorld && e.body) world.removeRigidBody(e.body.get());
    e.inWorld = false;
  }

  void dropJoint(JointEntry& e) {
    if (e.constraint) world.removeConstraint(e.constraint.get());
    e.constraint.reset();
    e.a = e.b = nullptr;
  }

  // The body's shape holds the collider's: it leaves the world until the next sync rebuilds it.
  void detachFromBody(BodyEntry& body, Collider* c) {
    if (std::find(body.colliders.begin(), body.colliders.end(), c) == body.colliders.end()) return;
    removeBody(body);
    for (auto& j : joints)
      if (j->a == &body || j->b == &body) dropJoint(*j);
    std::erase(body.colliders, c);
    std::erase(stepped, &body);
    dirty = true;
  }

  // ---- shapes

  std::unique_ptr<btCollisionShape> makeShape(ColliderEntry& e) {
    Collider& c = *e.collider;
    const glm::vec3 s = glm::abs(c.transform().lossyScale());
    e.shapeScale = s;
    const float uniform = std::max({s.x, s.y, s.z});
    std::unique_ptr<btCollisionShape> shape;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
      shape = std::make_unique<btBoxShape>(bt(glm::max(box->size * s * 0.5f, glm::vec3(1e-3f))));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
      shape = std::make_unique<btSphereShape>(std::max(sphere->radius * uniform, 1e-3f));
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
      const float r = std::max(capsule->radius * uniform, 1e-3f);
      const float straight = std::max(capsule->height * uniform - 2.0f * r, 0.0f);
      switch (capsule->direction) {
        case 0: shape = std::make_unique<btCapsuleShapeX>(r, straight); break;
        case 2: shape = std::make_unique<btCapsuleShapeZ>(r, straight); break;
        default: shape = std::make_unique<btCapsuleShape>(r, straight); break;
      }
    } else if (auto* cyl = dynamic_cast<CylinderCollider*>(&c)) {
      const float r = std::max(cyl->radius * uniform, 1e-3f);
      const float h = std::max(cyl->height * uniform * 0.5f, 1e-3f);
      switch (cyl->direction) {
        case 0: shape = std::make_unique<btCylinderShapeX>(btVector3(h, r, r)); break;
        case 2: shape = std::make_unique<btCylinderShapeZ>(btVector3(r, r, h)); break;
        default: shape = std::make_unique<btCylinderShape>(btVector3(r, h, r)); break;
      }
    } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(&c)) {
      const Mesh* mesh = meshCollider->mesh.get();
      if (!mesh || mesh->triangleCount() == 0) {
        log::warn("MeshCollider on \"", c.gameObject().name(), "\" has no triangles; it collides with nothing");
        return nullptr;
      }
      auto tris = std::make_unique<btTriangleMesh>(true, false);
      e.triangleTable.clear();
      const std::size_t n = mesh->positions.size();
      for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        const auto i0 = mesh->indices[i], i1 = mesh->indices[i + 1], i2 = mesh->indices[i + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;  // a bad index drops its triangle only
        const btVector3 a = bt(mesh->positions[i0] * s + c.center), b = bt(mesh->positions[i1] * s + c.center),
                        d = bt(mesh->positions[i2] * s + c.center);
        tris->addTriangle(a, b, d, false);
        e.triangleTable.push_back(contacts::meshTriangle(a, b, d));
      }
      if (tris->getNumTriangles() == 0) return nullptr;
      shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true, true);
      shape->setUserPointer(&e.triangleTable);
      e.triangles = std::move(tris);
    }
    if (shape) shape->setMargin(std::min(0.04f, shape->getMargin()));
    return shape;
  }

  // The collider's pose in the axes of `base` (its body's object), centre included.
  static btTransform localPose(const Collider& c, const Transform& base) {
    const bool isMesh = dynamic_cast<const MeshCollider*>(&c) != nullptr;
    const glm::vec3 center = isMesh ? glm::vec3(0.0f) : c.center * c.transform().lossyScale();
    const btTransform world(bt(c.transform().rotation()), bt(c.transform().position() +
                                                              c.transform().rotation() * center));
    return poseOf(base).inverse() * world;
  }

  static btTransform worldPose(const Collider& c) {
    const bool isMesh = dynamic_cast<const MeshCollider*>(&c) != nullptr;
    const glm::vec3 center = isMesh ? glm::vec3(0.0f) : c.center * c.transform().lossyScale();
    return btTransform(bt(c.transform().rotation()), bt(c.transform().position() + c.transform().rotation() * center));
  }

  // ---- sync with the scenes

  // The world's record of a component, made on first sight; the component keeps a handle
  // to it so that its destruction can clear the record.
  template <typename Entry, typename Owner, typename Init>
  Entry& entryFor(Owner& owner, std::vector<std::unique_ptr<Entry>>& list, Init init) {
    if (auto* e = static_cast<Entry*>(owner.physicsHandle)) return *e;
    auto e = std::make_unique<Entry>();
    e->world = this;
    init(*e);
    owner.physicsHandle = e.get();
    list.push_back(std::move(e));
    return *list.back();
  }
  ColliderEntry& entryFor(Collider& c) {
    return entryFor(c, colliders, [&c](ColliderEntry& e) {
      e.collider = &c;
      e.info.single = &c;
    });
  }
  BodyEntry& entryFor(Rigidbody& rb) {
    return entryFor(rb, bodies, [&rb](BodyEntry& e) {
      e.rb = &rb;
      e.info.body = &e;
      // Room for a vehicle's colliders, so that the rescans after a change allocate nothing.
      e.colliders.reserve(8);
      e.previousColliders.reserve(8);
    });
  }
  JointEntry& entryFor(Joint& j) {
    return entryFor(j, joints, [&j](JointEntry& e) { e.joint = &j; });
  }

  void gather(Scene& scene) {
    for (Component* comp : scene.components()) {
      if (comp->destroyPending()) continue;
      if (auto* c = dynamic_cast<Collider*>(comp)) {
        ColliderEntry& e = entryFor(*c);
        e.live = c->isActiveAndEnabled();
      } else if (auto* rb = dynamic_cast<Rigidbody*>(comp)) {
        BodyEntry& e = entryFor(*rb);
        e.live = rb->isActiveAndEnabled();
      } else if (auto* j = dynamic_cast<Joint*>(comp)) {
        JointEntry& e = entryFor(*j);
        e.live = j->isActiveAndEnabled();
      }
    }
  }

  void rescan(Engine& engine) {
    dirty = false;
    for (auto& c : colliders) c->live = false;
    for (auto& b : bodies) b->live = false;
    for (auto& j : joints) j->live = false;
    gather(engine.persistentScene());
    gather(engine.scenes().activeScene());

    // Which body each live solid collider belongs to.
    for (auto& b : bodies) {
      b->previousColliders.swap(b->colliders);
      b->colliders.clear();
    }
    for (auto& c : colliders) {
      c->partOf = nullptr;
      if (!c->live) continue;
      Rigidbody* rb = c->collider->attachedRigidbody();
      if (c->inWorld && rb != c->info.carrier) removeCollider(*c);  // it rides on another body now
      auto* be = rb ? static_cast<BodyEntry*>(rb->physicsHandle) : nullptr;
      if (be && be->live && !c->collider->isTrigger) {
        if (dynamic_cast<MeshCollider*>(c->collider) && !rb->isKinematic) {
          log::warn("MeshCollider on \"", c->collider->gameObject().name(),
                    "\" is under a moving body; only static and kinematic meshes collide");
          continue;
        }
        c->partOf = be;
        be->colliders.push_back(c->collider);
      }
    }

    // Only what changed is rebuilt: bodies and joints that stay keep their contacts and
    // their solver state, so throwing a junction does not jolt the train.
    for (auto& b : bodies) {
      const bool keep = b->live && b->inWorld && b->colliders == b->previousColliders &&
                        b->kinematic == b->rb->isKinematic;
      b->rebuilt = !keep;
      if (!keep) rebuildBody(*b);
    }
    for (auto& j : joints) {
      const bool keep = j->live && j->constraint && j->a && j->b && !j->a->rebuilt && !j->b->rebuilt &&
                        j->a->inWorld && j->b->inWorld;
      if (keep) continue;
      dropJoint(*j);
      makeJoint(*j);
    }
    for (auto& c : colliders) {
      const bool wanted = c->live && !c->partOf;
      if (wanted && c->inWorld && c->shapeScale == glm::abs(c->collider->transform().lossyScale())) continue;
      placeCollider(*c);
    }

    stepped.clear();
    stepped.reserve(bodies.size());
    for (auto& b : bodies)
      if (b->inWorld) stepped.push_back(b.get());
    // Parents before children, in a stable order; by insertion, as std::stable_sort would
    // allocate a buffer at every rescan.
    for (std::size_t i = 1; i < stepped.size(); ++i) {
      BodyEntry* body = stepped[i];
      std::size_t j = i;
      for (; j > 0 && stepped[j - 1]->depth > body->depth; --j) stepped[j] = stepped[j - 1];
      stepped[j] = body;
    }

    // Pairs whose colliders left the world end quietly.
    auto gone = [](const Collider* c) {
      auto* e = static_cast<const ColliderEntry*>(c->physicsHandle);
      return !e || !e->live;
    };
    std::erase_if(previous, [&](const Touch& t) { return gone(t.a) || gone(t.b); });
  }

  int collisionGroup() const { return 1; }

  void rebuildBody(BodyEntry& e) {
    removeBody(e);
    if (!e.live || e.colliders.empty()) {
      if (e.live && !e.warned) {
        e.warned = true;
        log::warn("Rigidbody on \"", e.rb->gameObject().name(), "\" has no collider; it stays where it is");
      }
      return;
    }
    Transform& t = e.rb->transform();
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = nullptr;
    for (Collider* c : e.colliders) {
      ColliderEntry& ce = *static_cast<ColliderEntry*>(c->physicsHandle);
      if (!ce.shape || ce.shapeScale != glm::abs(c->transform().lossyScale())) ce.shape = makeShape(ce);
    }
    const Collider* only = e.colliders.size() == 1 ? e.colliders.front() : nullptr;
    const bool direct = only && samePose(localPose(*only, t), btTransform::getIdentity()) &&
                        static_cast<ColliderEntry*>(only->physicsHandle)->shape;
    if (direct) {
      shape = static_cast<ColliderEntry*>(only->physicsHandle)->shape.get();
    } else {
      compound = std::make_unique<btCompoundShape>(false, int(e.colliders.size()));
      // In place, so that the list keeps its room for the next rescan.
      std::erase_if(e.colliders, [](Collider* c) { return !static_cast<ColliderEntry*>(c->physicsHandle)->shape; });
      for (Collider* c : e.colliders)
        compound->addChildShape(localPose(*c, t), static_cast<ColliderEntry*>(c->physicsHandle)->shape.get());
      if (e.colliders.empty()) return;
      shape = compound.get();
    }
    const glm::vec3 v = e.body ? gl(e.body->getLinearVelocity()) : e.rb->velocity();
    const glm::vec3 w = e.body ? gl(e.body->getAngularVelocity()) : e.rb->angularVelocity();
    e.body.reset();
    e.compound = std::move(compound);
    e.shape = shape;
    e.kinematic = e.rb->isKinematic;
    e.mass = std::max(e.rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!e.kinematic) shape->calculateLocalInertia(e.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(e.kinematic ? 0.0f : e.mass, nullptr, shape, inertia);
    const Collider* first = e.colliders.front();
    ci.m_friction = first->friction;
    ci.m_rollingFriction = first->rollingFriction;
    ci.m_restitution = first->restitution;
    ci.m_startWorldTransform = poseOf(t);
    e.body = std::make_unique<btRigidBody>(ci);
    e.body->setUserPointer(&e.info);
    e.body->setActivationState(DISABLE_DEACTIVATION);
    if (e.kinematic) e.body->setCollisionFlags(e.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    e.lastPose = ci.m_startWorldTransform;
    e.depth = depthOf(t);
    world.addRigidBody(e.body.get(), collisionGroup(), -1);
    e.gravity = e.rb->useGravity;
    e.body->setGravity(e.gravity && !e.kinematic ? bt(settings.gravity) : btVector3(0, 0, 0));
    if (!e.kinematic) {
      e.body->setLinearVelocity(bt(v));
      e.body->setAngularVelocity(bt(w));
    }
    e.inWorld = true;
  }

  void placeCollider(ColliderEntry& e) {
    removeCollider(e);
    if (!e.live || e.partOf) return;
    Collider& c = *e.collider;
    if (!e.shape || e.shapeScale != glm::abs(c.transform().lossyScale())) {
      e.object.reset();
      e.shape = makeShape(e);
    }
    if (!e.shape) return;
    if (!e.object) {
      e.object = std::make_unique<btCollisionObject>();
      e.object->setCollisionShape(e.shape.get());
      e.object->setUserPointer(&e.info);
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A trigger carried by a body moves with it, as a kinematic object.
    e.info.carrier = c.attachedRigidbody();
    if (e.info.carrier) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    // Static pieces sleep, so that Bullet leaves their bounds alone on every sub-step.
    e.object->forceActivationState(e.info.carrier ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    e.object->setFriction(c.friction);
    e.object->setRollingFriction(c.rollingFriction);
    e.object->setRestitution(c.restitution);
    e.lastPose = worldPose(c);
    e.notePosed();
    e.object->setWorldTransform(e.lastPose);
    world.addCollisionObject(e.object.get(), collisionGroup(), -1);
    e.inWorld = true;
  }

  void makeJoint(JointEntry& e) {
    if (!e.live || !e.joint->connectedBody) return;
    Rigidbody* own = e.joint->gameObject().getComponent<Rigidbody>();
    auto* a = own ? static_cast<BodyEntry*>(own->physicsHandle) : nullptr;
    auto* b = static_cast<BodyEntry*>(e.joint->connectedBody->physicsHandle);
    if (!a || !b || a == b || !a->inWorld || !b->inWorld) return;
    const btTransform poseA = a->body->getWorldTransform();
    const btTransform poseB = b->body->getWorldTransform();
    const btVector3 pivotA = bt(e.joint->anchor);
    const btVector3 pivotB = poseB.inverse() * (poseA * pivotA);
    if (auto* hinge = dynamic_cast<HingeJoint*>(e.joint)) {
      const glm::vec3 axis = glm::length(hinge->axis) > 1e-6f ? glm::normalize(hinge->axis) : glm::vec3(1, 0, 0);
      const btVector3 axisA = bt(axis);
      const btVector3 axisB = poseB.getBasis().transpose() * (poseA.getBasis() * axisA);
      e.constraint = std::make_unique<btHingeConstraint>(*a->body, *b->body, pivotA, pivotB, axisA, axisB);
    } else {
      btTransform frameA;
      frameA.setIdentity();
      frameA.setOrigin(pivotA);
      const btTransform frameB = poseB.inverse() * poseA * frameA;
      e.constraint = std::make_unique<btFixedConstraint>(*a->body, *b->body, frameA, frameB);
    }
    e.a = a;
    e.b = b;
    world.addConstraint(e.constraint.get(), true);
  }

  // ---- the step

  void purgeFilteredPairs() {
    layersChanged = false;
    struct Purge : btOverlapCallback {
      const LayerFilter* f;
      bool processOverlap(btBroadphasePair& pair) override {
        return !f->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
      }
    } purge;
    purge.f = &filter;
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&purge, &dispatcher);
  }

  void beforeStep(float step) {
    for (BodyEntry* e : stepped) {
      Rigidbody& rb = *e->rb;
      btRigidBody& body = *e->body;
      if (rb.isKinematic != e->kinematic) {
        dirty = true;  // the body is rebuilt as the other kind at the next step
      }
      const btTransform pose = poseOf(rb.transform());
      if (e->kinematic) {
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        body.setLinearVelocity({0, 0, 0});
        body.setAngularVelocity({0, 0, 0});
        e->lastPose = pose;
        rb.clearPending();
        continue;
      }
      if (moved(pose, e->lastPose)) {  // game code moved the body
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        e->lastPose = pose;
      }
      const float mass = std::max(rb.mass, 1e-4f);
      if (mass != e->mass) {
        e->mass = mass;
        btVector3 inertia(0, 0, 0);
        e->shape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
      }
      if (rb.useGravity != e->gravity) {
        e->gravity = rb.useGravity;
        body.setGravity(e->gravity ? bt(settings.gravity) : btVector3(0, 0, 0));
      }
      glm::vec3 v;
      if (rb.takeVelocityWrite(v)) body.setLinearVelocity(bt(v));
      if (rb.takeAngularVelocityWrite(v)) body.setAngularVelocity(bt(v));
      Rigidbody::Pending& p = rb.pending();
      e->startVelocity = gl(body.getLinearVelocity());
      e->force = {0, 0, 0};
      e->torque = {0, 0, 0};
      if (p.any) {
        e->force = bt(p.force + p.acceleration * mass);
        const btMatrix3x3 inertiaWorld = body.getInvInertiaTensorWorld().inverse();
        e->torque = bt(p.torque) + inertiaWorld * bt(p.angularAcceleration);
        btVector3 lin = body.getLinearVelocity() + bt(p.impulse / mass + p.velocityChange);
        btVector3 ang = body.getAngularVelocity() + body.getInvInertiaTensorWorld() * bt(p.angularImpulse) +
                        bt(p.angularVelocityChange);
        body.setLinearVelocity(lin);
        body.setAngularVelocity(ang);
        rb.clearPending();
      }
      // Drag over the whole step is max(0, 1 - drag * step), spread evenly over the sub-steps.
      const int n = std::max(1, settings.substeps);
      const float keep = std::max(0.0f, 1.0f - std::max(0.0f, rb.drag) * step);
      const float keepAngular = std::max(0.0f, 1.0f - std::max(0.0f, rb.angularDrag) * step);
      e->dragFactor = keep >= 1.0f ? 1.0f : std::pow(keep, 1.0f / float(n));
      e->angularDragFactor = keepAngular >= 1.0f ? 1.0f : std::pow(keepAngular, 1.0f / float(n));
    }
    // Static and carried colliders follow transforms that game code has moved.
    for (auto& c : colliders) {
      if (!c->inWorld || c->sameAsPosed()) continue;
      const btTransform pose = worldPose(*c->collider);
      c->notePosed();
      if (moved(pose, c->lastPose)) {
        c->object->setWorldTransform(pose);
        c->lastPose = pose;
        world.updateSingleAabb(c->object.get());
      }
    }
  }

  static void afterTick(btDynamicsWorld* w, btScalar) {
    static_cast<Impl*>(w->getWorldUserInfo())->afterSubStep();
  }

  void afterSubStep() {
    for (BodyEntry* e : stepped) {
      if (e->kinematic) continue;
      btRigidBody& body = *e->body;
      if (e->dragFactor < 1.0f) body.setLinearVelocity(body.getLinearVelocity() * e->dragFactor);
      btVector3 w = body.getAngularVelocity();
      if (e->angularDragFactor < 1.0f) w *= e->angularDragFactor;
      const float maxW = std::max(0.0f, e->rb->maxAngularVelocity);
      const float len2 = w.length2();
      if (len2 > maxW * maxW) w *= maxW / std::sqrt(len2);
      body.setAngularVelocity(w);
    }
    gatherTouches();
  }

  void gatherTouches() {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int points = m->getNumContacts();
      if (points == 0) continue;
      auto* i0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
      auto* i1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
      if (!i0 || !i1) continue;
      const bool trigger = !m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse();
      const float limit = trigger ? 0.0f : 0.01f;
      for (int k = 0; k < points; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() > limit) continue;
        Collider* c0 = i0->colliderAt(pt.m_index0);
        Collider* c1 = i1->colliderAt(pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        Touch t;
        t.trigger = trigger;
        t.first.point = gl(pt.getPositionWorldOnB());
        t.first.separation = pt.getDistance();
        glm::vec3 normal = gl(pt.m_normalWorldOnB);  // from body 1 towards body 0
        if (c0 < c1) {
          t.a = c0;
          t.b = c1;
        } else {
          t.a = c1;
          t.b = c0;
          normal = -normal;
        }
        t.first.normal = normal;
        touches.push_back(t);
      }
    }
  }

  void deliver(Collider& self, void (*call)(Component&, void*), void* arg) {
    recipients.clear();
    GameObject& own = self.gameObject();
    for (auto& comp : own.components()) recipients.push_back(comp.get());
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own)
      for (auto& comp : rb->gameObject().components()) recipients.push_back(comp.get());
    for (std::size_t i = 0; i < recipients.size(); ++i) {
      Component* comp = recipients[i];
      if (!comp->isActiveAndEnabled() || comp->destroyPending()) continue;
      call(*comp, arg);
    }
  }

  void triggerCall(Touch& t, int which) {
    // which: 0 enter, 1 stay, 2 exit; each side hears about the other collider.
    using Fn = void (*)(Component&, void*);
    static const Fn calls[3] = {
        [](Component& c, void* o) { c.onTriggerEnter(*static_cast<Collider*>(o)); },
        [](Component& c, void* o) { c.onTriggerStay(*static_cast<Collider*>(o)); },
        [](Component& c, void* o) { c.onTriggerExit(*static_cast<Collider*>(o)); },
    };
    deliver(*t.a, calls[which], t.b);
    if (t.a->physicsHandle && t.b->physicsHandle) deliver(*t.b, calls[which], t.a);
  }

  // Fills `c`, whose contact list keeps its storage from one collision to the next (wheels
  // meet a new track piece every few metres).
  void collisionFor(Collision& c, Collider& self, Collider& other, const Touch& t, bool selfIsA) {
    c.contacts.clear();
    c.collider = &other;
    c.rigidbody = other.attachedRigidbody();
    c.gameObject = &other.gameObject();
    auto velocityOf = [](Collider& col) {
      Rigidbody* rb = col.attachedRigidbody();
      auto* e = rb ? static_cast<BodyEntry*>(rb->physicsHandle) : nullptr;
      return e && e->body && !e->kinematic ? e->startVelocity : glm::vec3(0.0f);
    };
    c.relativeVelocity = velocityOf(self) - velocityOf(other);
    // Every contact point of the pair as it stands, or the first one seen in this step.
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      auto* i0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
      auto* i1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
      if (!i0 || !i1) continue;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        Collider* c0 = i0->colliderAt(pt.m_index0);
        Collider* c1 = i1->colliderAt(pt.m_index1);
        glm::vec3 normal = gl(pt.m_normalWorldOnB);  // towards body 0
        if (c0 == &self && c1 == &other) {
        } else if (c1 == &self && c0 == &other) {
          normal = -normal;
        } else {
          continue;
        }
        c.contacts.push_back({gl(pt.getPositionWorldOnB()), normal, pt.getDistance()});
      }
    }
    if (c.contacts.empty()) {
      ContactPoint p = t.first;
      if (!selfIsA) p.normal = -p.normal;
      c.contacts.push_back(p);
    }
  }

  void report() {
    std::sort(touches.begin(), touches.end());
    touches.erase(std::unique(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.same(y); }),
                  touches.end());
    // previous is sorted too: walk both lists once.
    std::size_t i = 0, j = 0;
    auto alive = [](const Touch& t) { return t.a->physicsHandle && t.b->physicsHandle; };
    // Exits.
    for (i = 0, j = 0; i < previous.size(); ++i) {
      while (j < touches.size() && touches[j] < previous[i]) ++j;
      if (j < touches.size() && touches[j].same(previous[i])) continue;
      if (previous[i].trigger && alive(previous[i])) triggerCall(previous[i], 2);
    }
    // Enters and stays.
    for (int pass = 0; pass < 3; ++pass) {
      for (i = 0, j = 0; i < touches.size(); ++i) {
        Touch& t = touches[i];
        while (j < previous.size() && previous[j] < t) ++j;
        const bool isNew = !(j < previous.size() && previous[j].same(t));
        if (!alive(t)) continue;
        if (pass == 0 && t.trigger && isNew) triggerCall(t, 0);
        if (pass == 1 && t.trigger) triggerCall(t, 1);
        if (pass == 2 && !t.trigger && isNew) {
          collisionFor(collisionScratch, *t.a, *t.b, t, true);
          deliver(*t.a, [](Component& c, void* o) { c.onCollisionEnter(*static_cast<Collision*>(o)); }, &collisionScratch);
          if (!alive(t)) continue;
          collisionFor(collisionScratch, *t.b, *t.a, t, false);
          deliver(*t.b, [](Component& c, void* o) { c.onCollisionEnter(*static_cast<Collision*>(o)); }, &collisionScratch);
        }
      }
    }
    std::swap(previous, touches);
    touches.clear();
    std::erase_if(previous, [&](const Touch& t) { return !alive(t); });
  }

  void afterStep() {
    for (BodyEntry* e : stepped) {
      btRigidBody& body = *e->body;
      if (!e->kinematic) {
        const btTransform& pose = body.getWorldTransform();
        Transform& t = e->rb->transform();
        t.setPosition(gl(pose.getOrigin()));
        t.setRotation(gl(pose.getRotation()));
        e->lastPose = poseOf(t);
      }
      e->rb->reportState(gl(body.getLinearVelocity()), gl(body.getAngularVelocity()));
    }
  }

  void step(Engine& engine, float dt) {
    if (dirty) rescan(engine);
    if (layersChanged) purgeFilteredPairs();
    world.getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
    if (settings.gravity != appliedGravity) {
      // Bullet hands the world's gravity to every body; ours then say which of them feel it.
      appliedGravity = settings.gravity;
      world.setGravity(bt(appliedGravity));
      for (BodyEntry* e : stepped)
        e->body->setGravity(e->gravity && !e->kinematic ? bt(appliedGravity) : btVector3(0, 0, 0));
    }
    const int n = std::max(1, settings.substeps);
    subStep = dt / float(n);
    beforeStep(dt);
    touches.clear();
    for (int k = 0; k < n; ++k) {
      // Bullet clears forces after each call: the gathered ones act on every sub-step.
      for (BodyEntry* e : stepped) {
        if (e->kinematic) continue;
        if (!e->force.isZero()) e->body->applyCentralForce(e->force);
        if (!e->torque.isZero()) e->body->applyTorque(e->torque);
      }
      world.stepSimulation(subStep, 0);
    }
    afterStep();
    report();
  }
};

// ---- components

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().getComponent<Rigidbody>()) return rb;
  return nullptr;
}

namespace {
void markDirty(Component& c) {
  if (auto* w = c.engine().service<PhysicsWorld>()) w->markDirty();
}
}  // namespace

Collider::~Collider() {
  if (auto* e = static_cast<ColliderEntry*>(physicsHandle)) e->world->forgetCollider(*this);
}
void Collider::onEnable() { markDirty(*this); }
void Collider::onDisable() { markDirty(*this); }

Rigidbody::~Rigidbody() {
  if (auto* e = static_cast<BodyEntry*>(physicsHandle)) e->world->forgetBody(*this);
}
void Rigidbody::onEnable() { markDirty(*this); }
void Rigidbody::onDisable() { markDirty(*this); }

Joint::~Joint() {
  if (auto* e = static_cast<JointEntry*>(physicsHandle)) e->world->forgetJoint(*this);
}
void Joint::onEnable() { markDirty(*this); }
void Joint::onDisable() { markDirty(*this); }

// ---- the world

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : impl_(std::make_unique<Impl>(settings)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsSettings& PhysicsWorld::settings() { return impl_->settings; }

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
  if (impl_->layers.ignored(a, b) == ignore) return;
  impl_->layers.ignore(a, b, ignore);
  impl_->layersChanged = true;
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const { return impl_->layers.ignored(a, b); }
const LayerMatrix& PhysicsWorld::layers() const { return impl_->layers; }

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                unsigned layerMask) const {
  const float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) return std::nullopt;
  const glm::vec3 dir = direction / len;
  const btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);
  RayCallback cb(from, to);
  cb.mask = layerMask;
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.m_collisionObject) return std::nullopt;
  auto* info = static_cast<const ObjectInfo*>(cb.m_collisionObject->getUserPointer());
  Collider* c = info ? info->colliderAt(cb.childIndex) : nullptr;
  if (!c) return std::nullopt;
  RaycastHit hit;
  hit.collider = c;
  hit.point = gl(cb.m_hitPointWorld);
  hit.normal = gl(cb.m_hitNormalWorld);
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return hit;
}

void PhysicsWorld::physicsStep(Engine& engine, float step) {
  if (!(step > 0.0f)) return;
  impl_->step(engine, step);
}

void PhysicsWorld::sync(Engine& engine) { impl_->rescan(engine); }
void PhysicsWorld::markDirty() { impl_->dirty = true; }

void PhysicsWorld::beforeSceneChange(Engine&) {
  // The old scene's records go now, so that its teardown runs against an empty world.
  auto& im = *impl_;
  for (auto& j : im.joints) im.dropJoint(*j);
  for (auto& c : im.colliders)
    if (&c->collider->gameObject().scene() != &c->collider->engine().persistentScene()) {
      im.removeCollider(*c);
      c->live = false;
    }
  for (auto& b : im.bodies)
    if (&b->rb->gameObject().scene() != &b->rb->engine().persistentScene()) {
      im.removeBody(*b);
      b->live = false;
    }
  im.previous.clear();
  im.stepped.clear();
  im.dirty = true;
}

void PhysicsWorld::shutdown(Engine&) { impl_->clearAll(); }

PhysicsWorld* physicsOrNull() {
  Engine* e = Engine::currentOrNull();
  return e ? e->service<PhysicsWorld>() : nullptr;
}

}  // namespace engine

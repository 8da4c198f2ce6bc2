#include "engine/physics/contacts.hpp"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

namespace engine::contacts {
namespace {

// The point of triangle abc nearest to p, found by the region of the triangle p lies over.
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const btScalar denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// The unit normal of triangle t (false for one without area).
bool unitNormal(const btVector3* t, btVector3& normal) {
  normal = (t[1] - t[0]).cross(t[2] - t[0]);
  const btScalar area2 = normal.length2();
  if (area2 < SIMD_EPSILON * SIMD_EPSILON) return false;
  normal /= btSqrt(area2);
  return true;
}

// Every triangle of the mesh near the sphere adds its contact to the result: the nearest
// point of the triangle, pushing the sphere's centre straight away from it.
class SphereTriangles : public btTriangleCallback {
 public:
  SphereTriangles(const btVector3& centre, btScalar radius, btScalar reach, const btTransform& meshPose,
                  btManifoldResult& out, bool meshIsFirst)
      : centre_(centre), radius_(radius), reach_(reach), meshPose_(meshPose), out_(out), meshIsFirst_(meshIsFirst) {}

  void processTriangle(btVector3* t, int partId, int triangleIndex) override {
    btVector3 face;
    if (unitNormal(t, face)) meet(t, face, partId, triangleIndex);
  }

  void meet(const btVector3* t, btVector3 face, int partId, int triangleIndex) {
    btScalar fromPlane = (centre_ - t[0]).dot(face);
    if (fromPlane < 0) {
      fromPlane = -fromPlane;
      face = -face;
    }
    if (fromPlane >= reach_) return;
    const btVector3 nearest = closestOnTriangle(centre_, t[0], t[1], t[2]);
    const btVector3 away = centre_ - nearest;
    const btScalar distance2 = away.length2();
    if (distance2 >= reach_ * reach_) return;
    btVector3 normal = face;
    btScalar depth = -radius_;
    if (distance2 > SIMD_EPSILON) {
      const btScalar distance = btSqrt(distance2);
      normal = away / distance;
      depth = distance - radius_;
    }
    if (meshIsFirst_)
      out_.setShapeIdentifiersA(partId, triangleIndex);
    else
      out_.setShapeIdentifiersB(partId, triangleIndex);
    out_.addContactPoint(meshPose_.getBasis() * normal, meshPose_ * nearest, depth);
  }

 private:
  btVector3 centre_;
  btScalar radius_, reach_;
  const btTransform& meshPose_;
  btManifoldResult& out_;
  bool meshIsFirst_;
};

// The triangles of a mesh near a sphere, found by a walk of the mesh's tree over a box a
// little larger than the sphere's own look-up box. While the sphere's box stays inside it,
// the next steps take the same triangles, in the walk's order, without walking the tree
// again: those that lie outside the sphere's own box are too far to touch and add nothing,
// so the contacts come out as the walk over the sphere's box alone would give them.
class NearTriangles {
 public:
  // How far the sphere may move before the tree is walked again, metres (a fast train's
  // wheel moves about 0.15 m in a sub-step).
  static constexpr btScalar kSlack = 0.3f;

  // Calls each(triangle, part, index) for the triangles near the box lo..hi, in mesh space.
  template <typename Each>
  void forEach(const MeshTriangles& table, btBvhTriangleMeshShape& mesh, const btVector3& lo, const btVector3& hi,
               Each each) {
    const btVector3 slack(kSlack, kSlack, kSlack);
    if (!holds(table, mesh, lo, hi)) gather(table, mesh, lo - slack, hi + slack);
    if (count_ < 0) {
      // Too many to keep here: walk the sphere's own box.
      walk(table, mesh, lo, hi, [&](int part, int index) { each(table[std::size_t(index)], part, index); });
      return;
    }
    for (int i = 0; i < count_; ++i) each(table[std::size_t(kept_[i].index)], kept_[i].part, kept_[i].index);
  }

 private:
  static constexpr int kMax = 32;
  struct Kept {
    int part, index;
  };

  bool holds(const MeshTriangles& table, const btBvhTriangleMeshShape& mesh, const btVector3& lo,
             const btVector3& hi) const {
    return table_ == &table && tableSize_ == table.size() && mesh_ == &mesh && lo.x() >= lo_.x() &&
           lo.y() >= lo_.y() && lo.z() >= lo_.z() && hi.x() <= hi_.x() && hi.y() <= hi_.y() && hi.z() <= hi_.z();
  }

  // The mesh's tree walked over lo..hi: found(part, index) for each triangle that has an area.
  template <typename Found>
  static void walk(const MeshTriangles& table, btBvhTriangleMeshShape& mesh, const btVector3& lo, const btVector3& hi,
                   Found found) {
    struct Nodes : btNodeOverlapCallback {
      const MeshTriangles& table;
      Found& found;
      Nodes(const MeshTriangles& t, Found& f) : table(t), found(f) {}
      void processNode(int part, int index) override {
        if (index < 0 || std::size_t(index) >= table.size() || table[std::size_t(index)].degenerate) return;
        found(part, index);
      }
    } nodes(table, found);
    mesh.getOptimizedBvh()->reportAabbOverlappingNodex(&nodes, lo, hi);
  }

  void gather(const MeshTriangles& table, btBvhTriangleMeshShape& mesh, const btVector3& lo, const btVector3& hi) {
    table_ = &table;
    tableSize_ = table.size();
    mesh_ = &mesh;
    lo_ = lo;
    hi_ = hi;
    count_ = 0;
    walk(table, mesh, lo, hi, [this](int part, int index) {
      if (count_ < 0) return;
      if (count_ == kMax) {
        count_ = -1;
        return;
      }
      kept_[count_++] = {part, index};
    });
  }

  const MeshTriangles* table_ = nullptr;
  std::size_t tableSize_ = 0;
  const btBvhTriangleMeshShape* mesh_ = nullptr;
  btVector3 lo_{0, 0, 0}, hi_{0, 0, 0};
  int count_ = 0;
  Kept kept_[kMax];
};

class SphereMeshAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  SphereMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* first,
                      const btCollisionObjectWrapper* second, bool meshIsFirst)
      : btActivatingCollisionAlgorithm(ci, first, second), meshIsFirst_(meshIsFirst) {
    const btCollisionObjectWrapper* sphere = meshIsFirst ? second : first;
    const btCollisionObjectWrapper* mesh = meshIsFirst ? first : second;
    manifold_ = m_dispatcher->getNewManifold(sphere->getCollisionObject(), mesh->getCollisionObject());
  }

  ~SphereMeshAlgorithm() override {
    m_dispatcher->clearManifold(manifold_);
    m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* first, const btCollisionObjectWrapper* second,
                        const btDispatcherInfo&, btManifoldResult* out) override {
    const btCollisionObjectWrapper* sphereWrap = meshIsFirst_ ? second : first;
    const btCollisionObjectWrapper* meshWrap = meshIsFirst_ ? first : second;
    const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
    const auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
    out->setPersistentManifold(manifold_);
    manifold_->setBodies(sphereWrap->getCollisionObject(), meshWrap->getCollisionObject());
    const btTransform& meshPose = meshWrap->getWorldTransform();
    const btVector3 centre = meshPose.invXform(sphereWrap->getWorldTransform().getOrigin());
    const btScalar radius = sphere->getRadius();
    // Contacts count out to the manifold's breaking distance; triangles are looked up a
    // little further out, by the mesh's margin.
    const btScalar reach = radius + manifold_->getContactBreakingThreshold() + out->m_closestPointDistanceThreshold;
    const btScalar look = radius + mesh->getMargin() + out->m_closestPointDistanceThreshold;
    const btVector3 box(std::max(look, reach), std::max(look, reach), std::max(look, reach));
    SphereTriangles each(centre, radius, reach, meshPose, *out, meshIsFirst_);
    const auto* table = static_cast<const MeshTriangles*>(mesh->getUserPointer());
    if (table && mesh->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
      // The same walk of the mesh's tree that processAllTriangles makes, with the
      // triangles read from the table.
      auto* bvh = const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(mesh));
      near_.forEach(*table, *bvh, centre - box, centre + box, [&](const MeshTriangle& t, int part, int index) {
        each.meet(t.corners, t.normal, part, index);
      });
    } else {
      mesh->processAllTriangles(&each, centre - box, centre + box);
    }
    out->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_) manifolds.push_back(manifold_);
  }

  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(bool meshIsFirst) { m_swapped = meshIsFirst; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* first,
                                                   const btCollisionObjectWrapper* second) override {
      void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereMeshAlgorithm));
      return new (memory) SphereMeshAlgorithm(ci, first, second, m_swapped);
    }
  };

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool meshIsFirst_;
  NearTriangles near_;
};

bool sphereTouchesBox(const btSphereShape& sphere, const btTransform& spherePose, const btBoxShape& box,
                      const btTransform& boxPose) {
  const btVector3 centre = boxPose.invXform(spherePose.getOrigin());
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btVector3 nearest(std::clamp(centre.x(), -half.x(), half.x()), std::clamp(centre.y(), -half.y(), half.y()),
                          std::clamp(centre.z(), -half.z(), half.z()));
  const btScalar r = sphere.getRadius();
  return (centre - nearest).length2() <= r * r;
}

}  // namespace

MeshTriangle meshTriangle(const btVector3& a, const btVector3& b, const btVector3& c) {
  MeshTriangle t;
  t.corners[0] = a;
  t.corners[1] = b;
  t.corners[2] = c;
  t.degenerate = !unitNormal(t.corners, t.normal);
  return t;
}

int sphereMeshAlgorithmSize() { return static_cast<int>(sizeof(SphereMeshAlgorithm)); }

void installSphereMeshContacts(btCollisionDispatcher& dispatcher) {
  static SphereMeshAlgorithm::CreateFunc sphereFirst(false), meshFirst(true);
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &sphereFirst);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &meshFirst);
}

bool convexTouch(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                 const btTransform& poseB) {
  const int ta = a.getShapeType(), tb = b.getShapeType();
  if (ta == SPHERE_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar r = static_cast<const btSphereShape&>(a).getRadius() + static_cast<const btSphereShape&>(b).getRadius();
    return (poseA.getOrigin() - poseB.getOrigin()).length2() <= r * r;
  }
  if (ta == SPHERE_SHAPE_PROXYTYPE && tb == BOX_SHAPE_PROXYTYPE)
    return sphereTouchesBox(static_cast<const btSphereShape&>(a), poseA, static_cast<const btBoxShape&>(b), poseB);
  if (ta == BOX_SHAPE_PROXYTYPE && tb == SPHERE_SHAPE_PROXYTYPE)
    return sphereTouchesBox(static_cast<const btSphereShape&>(b), poseB, static_cast<const btBoxShape&>(a), poseA);
  // Anything else: the distance between the shapes' cores, less their margins. GJK alone
  // tells an overlap apart; the depth (EPA) is never needed here.
  const auto& ca = static_cast<const btConvexShape&>(a);
  const auto& cb = static_cast<const btConvexShape&>(b);
  btGjkEpaSolver2::sResults result;
  btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
  if (guess.length2() < SIMD_EPSILON) guess = btVector3(1, 0, 0);
  if (!btGjkEpaSolver2::Distance(&ca, poseA, &cb, poseB, guess, result))
    return result.status == btGjkEpaSolver2::sResults::Penetrating;
  return result.distance <= ca.getMargin() + cb.getMargin();
}

}  // namespace engine::contacts

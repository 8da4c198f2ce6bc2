#pragma once
// Narrow-phase shortcuts for the pairs a train level is made of (inside the physics module
// only: Bullet's types show). Bullet's general paths build a triangle shape and a collision
// algorithm for every triangle under a sphere, and work out full contact manifolds for
// triggers, which only ever need to know whether they are touched.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine::contacts {

// Spheres against triangle meshes: the same contacts as Bullet's own sphere-triangle
// test, found without the per-triangle algorithm.
void installSphereMeshContacts(btCollisionDispatcher& dispatcher);
// The bytes of that algorithm: the dispatcher's pool of algorithms must hold it.
int sphereMeshAlgorithmSize();

// A mesh's triangles as the sphere test reads them, each with its unit normal worked out
// once. Set as the user pointer of a btBvhTriangleMeshShape whose triangles these are (in
// the order they were added), it spares the sphere test the mesh's vertex lookups.
struct MeshTriangle {
  btVector3 corners[3];
  btVector3 normal;
  bool degenerate = false;
};
using MeshTriangles = std::vector<MeshTriangle>;
MeshTriangle meshTriangle(const btVector3& a, const btVector3& b, const btVector3& c);

// Whether two convex shapes touch or overlap, margins included.
bool convexTouch(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                 const btTransform& poseB);

// Calls touched(childA, childB) for every pair of convex parts of two objects that touch
// (a compound's children by index; -1 for a shape that is not a compound). Returns false,
// and calls nothing, when either object holds a shape that is neither convex nor a
// compound of convex shapes: such a pair needs Bullet's full test.
template <typename Touched>
bool forEachTouchingPart(const btCollisionObject& a, const btCollisionObject& b, Touched touched);

// ---- implementation

namespace detail {
inline bool partsAreConvex(const btCollisionShape& s) {
  if (s.isConvex()) return true;
  if (!s.isCompound()) return false;
  const auto& c = static_cast<const btCompoundShape&>(s);
  for (int i = 0; i < c.getNumChildShapes(); ++i)
    if (!c.getChildShape(i)->isConvex()) return false;
  return true;
}

template <typename Each>
void forEachPart(const btCollisionObject& o, Each each) {
  const btCollisionShape& s = *o.getCollisionShape();
  if (!s.isCompound()) {
    each(s, o.getWorldTransform(), -1);
    return;
  }
  const auto& c = static_cast<const btCompoundShape&>(s);
  for (int i = 0; i < c.getNumChildShapes(); ++i)
    each(*c.getChildShape(i), o.getWorldTransform() * c.getChildTransform(i), i);
}
}  // namespace detail

template <typename Touched>
bool forEachTouchingPart(const btCollisionObject& a, const btCollisionObject& b, Touched touched) {
  if (!detail::partsAreConvex(*a.getCollisionShape()) || !detail::partsAreConvex(*b.getCollisionShape())) return false;
  detail::forEachPart(a, [&](const btCollisionShape& sa, const btTransform& pa, int ia) {
    detail::forEachPart(b, [&](const btCollisionShape& sb, const btTransform& pb, int ib) {
      if (convexTouch(sa, pa, sb, pb)) touched(ia, ib);
    });
  });
  return true;
}

}  // namespace engine::contacts

#pragma once
// A train longer than its physical body: only the leading vehicle rides on the body, and
// the vehicles behind it run on the path the leader has taken. The leader leaves a trail
// of points every half metre; each following vehicle sets its front and rear axles on the
// trail at their distances behind, so it takes the same curves and the same junction road.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/core.hpp"

namespace content {

// The leader's path, newest point first. Plain data, so the placement can be checked
// without a scene.
class TrailPath {
 public:
  explicit TrailPath(float spacing = 0.5f, float keep = 200.0f) : spacing_(spacing), keep_(keep) {}

  // Starts the trail over from these points, newest (the leader's place) first.
  void reset(std::span<const glm::vec3> newestFirst);
  // The leader is here now. Moving on adds a point every `spacing` metres; moving back
  // takes back the points it has backed over, so the vehicles behind back along them too.
  void advance(glm::vec3 head);

  // The point `behind` metres back along the trail from the leader; past the oldest point
  // the trail goes on straight.
  glm::vec3 pointBehind(float behind) const;

  // Look-ups that go further back each time, going on from where the last one stopped: a
  // train's vehicles, front to back, walk the trail once between them instead of once
  // each. A look-up nearer the leader than the last starts again from the leader.
  class Walk {
   public:
    explicit Walk(const TrailPath& path) : path_(path), from_(path.head_) {}
    glm::vec3 pointBehind(float behind);

   private:
    const TrailPath& path_;
    std::size_t next_ = 0;  // the first point not yet walked past
    glm::vec3 from_;        // where the walk stands: the leader or the point before next_
    float walked_ = 0.0f;   // metres from the leader to from_
    glm::vec3 direction_{0.0f, 0.0f, -1.0f};
  };

  struct Pose {
    glm::vec3 position{0.0f};  // of the vehicle's middle, at rail height
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  // A vehicle whose middle is `middleBehind` metres behind the leader and whose outer
  // axles stand `frontAxle` ahead of and `rearAxle` behind its middle (rearAxle < 0).
  Pose place(float middleBehind, float frontAxle, float rearAxle) const;
  // The same, its axles found by `walk` (vehicles placed front to back share one).
  static Pose place(Walk& walk, float middleBehind, float frontAxle, float rearAxle);

  glm::vec3 head() const { return head_; }
  std::size_t size() const { return points_.size(); }
  bool empty() const { return points_.empty(); }

 private:
  void trim();
  float spacing_;
  float keep_;  // metres of trail held behind the leader
  glm::vec3 head_{0.0f};
  // Newest first, in a ring that keeps its storage: a point is added every half metre
  // and one dropped at the far end, and neither may allocate once the trail is long.
  class Points {
   public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    const glm::vec3& operator[](std::size_t i) const { return ring_[(first_ + i) % ring_.size()]; }
    const glm::vec3& front() const { return (*this)[0]; }
    void assign(const glm::vec3* from, const glm::vec3* to);
    void push_back(glm::vec3 p);
    void push_front(glm::vec3 p);
    void pop_front();
    void resize(std::size_t n) { count_ = std::min(count_, n); }
    // Room for n points without growing.
    void reserve(std::size_t n);

   private:
    void grow() { reserve(std::max<std::size_t>(16, ring_.size() * 2)); }
    std::vector<glm::vec3> ring_;
    std::size_t first_ = 0, count_ = 0;
  };
  Points points_;
};

// Sits on a train model whose first vehicle rides on the body and moves the others
// along the first one's trail every frame.
class VehicleTrail : public engine::Component {
 public:
  struct Follower {
    engine::Transform* vehicle = nullptr;
    float middleBehind = 0.0f;  // of the leader's middle (this object's origin), metres
    float frontAxle = 0.0f, rearAxle = 0.0f;
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};  // the vehicle's own turn (a driving car the other way round)
  };
  std::vector<Follower> followers;
  // Where the trail starts, newest first (the track behind the train); empty: straight
  // back from the leader.
  std::vector<glm::vec3> seed;
  float keep = 200.0f;

  void start() override;
  void lateUpdate() override;
  const TrailPath& path() const { return path_; }

 private:
  void placeFollowers();
  TrailPath path_;
};

}  // namespace content

/*
 * Records where a leading vehicle has been and sets the vehicles behind it on that path. start()
 * builds the TrailPath from the seed; each lateUpdate() then advances it to the leader's place
 * before placing the followers, since look-ups measure from the head. The points lie in a ring,
 * and a Walk steps through them from the head backwards. One Walk serves all followers in a frame,
 * which costs a single pass when they are listed front to back.
 */
#include "content/vehicle_trail.hpp"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

glm::vec3 safeNormalize(glm::vec3 v, glm::vec3 fallback) {
  const float len = glm::length(v);
  return len > 1e-6f && std::isfinite(len) ? v / len : fallback;
}

}  // namespace

void TrailPath::reset(std::span<const glm::vec3> newestFirst) {
  points_.assign(newestFirst.data(), newestFirst.data() + newestFirst.size());
  // A point every spacing_ over keep_ metres, and the few past it that trim() leaves.
  if (spacing_ > 0.0f && keep_ > 0.0f && keep_ / spacing_ < 1e5f)
    points_.reserve(static_cast<std::size_t>(keep_ / spacing_) + 4);
  head_ = points_.empty() ? glm::vec3(0.0f) : points_.front();
  trim();
}

void TrailPath::Points::assign(const glm::vec3* from, const glm::vec3* to) {
  ring_.assign(from, to);
  // One slot at least, because indexing takes the remainder by the ring's size.
  if (ring_.empty()) ring_.resize(1);
  first_ = 0;
  count_ = static_cast<std::size_t>(to - from);
}

void TrailPath::Points::reserve(std::size_t n) {
  if (ring_.size() >= n) return;
  std::vector<glm::vec3> bigger(n);
  // Reads through the old ring_ and first_, so both may change only after this loop.
  for (std::size_t i = 0; i < count_; ++i) bigger[i] = (*this)[i];
  ring_ = std::move(bigger);
  first_ = 0;
}

void TrailPath::Points::push_back(glm::vec3 p) {
  if (count_ == ring_.size()) grow();
  ring_[(first_ + count_) % ring_.size()] = p;
  ++count_;
}

void TrailPath::Points::push_front(glm::vec3 p) {
  if (count_ == ring_.size()) grow();
  first_ = (first_ + ring_.size() - 1) % ring_.size();
  ring_[first_] = p;
  ++count_;
}

void TrailPath::Points::pop_front() {
  if (count_ == 0) return;
  first_ = (first_ + 1) % ring_.size();
  --count_;
}

void TrailPath::advance(glm::vec3 head) {
  if (!std::isfinite(head.x) || !std::isfinite(head.y) || !std::isfinite(head.z)) return;
  head_ = head;
  if (points_.empty()) {
    points_.push_back(head);
    return;
  }
  // Backing up: drop the points the leader is now behind, keeping the oldest one so the
  // trail still has a direction to go on in.
  while (points_.size() >= 2) {
    const glm::vec3 along = points_[0] - points_[1];
    // Negative when the leader is behind the newest point. With points at 10.0 and 9.5 and the
    // head backed to 9.8, -0.2 * 0.5 < 0 drops 10.0; against 9.5 the sign is positive and the loop
    // ends.
    if (glm::dot(head - points_[0], along) >= 0.0f) break;
    points_.pop_front();
  }
  if (glm::distance(head, points_.front()) >= spacing_) {
    points_.push_front(head);
    trim();
  }
}

void TrailPath::trim() {
  float length = glm::distance(head_, points_.empty() ? head_ : points_.front());
  for (std::size_t i = 1; i < points_.size(); ++i) {
    length += glm::distance(points_[i - 1], points_[i]);
    // Keeps the first point beyond keep_, so the trail still covers that length: with 200 m,
    // points at 199.8, 200.3 and 200.8 m lose only the last.
    if (length > keep_ && i + 1 < points_.size()) {
      points_.resize(i + 1);
      break;
    }
  }
}

glm::vec3 TrailPath::pointBehind(float behind) const { return Walk(*this).pointBehind(behind); }

glm::vec3 TrailPath::Walk::pointBehind(float behind) {
  if (path_.points_.empty()) return path_.head_;
  // walked_ is the near end of the current piece, so a nearer look-up on that same piece needs no
  // restart.
  if (behind < walked_) {
    next_ = 0;
    from_ = path_.head_;
    walked_ = 0.0f;
    direction_ = {0.0f, 0.0f, -1.0f};
  }
  float left = behind - walked_;
  for (; next_ < path_.points_.size(); ++next_) {
    const glm::vec3 to = path_.points_[next_];
    const float len = glm::distance(from_, to);
    if (len > 1e-6f) {
      const glm::vec3 direction = (to - from_) / len;
      if (left <= len) return from_ + direction * left;
      direction_ = direction;
      left -= len;
      walked_ += len;
    }
    from_ = to;
  }
  // Past the oldest point: straight on in the direction of the last piece.
  return from_ + direction_ * left;
}

TrailPath::Pose TrailPath::place(float middleBehind, float frontAxle, float rearAxle) const {
  Walk walk(*this);
  return place(walk, middleBehind, frontAxle, rearAxle);
}

TrailPath::Pose TrailPath::place(Walk& walk, float middleBehind, float frontAxle, float rearAxle) {
  // The axle span is a divisor below and gives the heading, so a missing or reversed one becomes 1
  // m.
  if (frontAxle - rearAxle < 0.1f) {
    frontAxle = 0.5f;
    rearAxle = -0.5f;
  }
  // Front axle first, as it is nearer the leader and the walk can then go on: a middle at 20 with
  // axles 4 and -4 looks up 16, then 24.
  const glm::vec3 front = walk.pointBehind(middleBehind - frontAxle);
  const glm::vec3 rear = walk.pointBehind(middleBehind - rearAxle);
  Pose pose;
  // The middle lies on the chord between the axles, as on the real vehicle.
  pose.position = front + (rear - front) * (frontAxle / (frontAxle - rearAxle));
  const glm::vec3 forward = safeNormalize(front - rear, {0.0f, 0.0f, 1.0f});
  const glm::vec3 right = safeNormalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), forward), {1.0f, 0.0f, 0.0f});
  const glm::vec3 up = glm::cross(forward, right);
  pose.rotation = glm::quat_cast(glm::mat3(right, up, forward));
  return pose;
}

void VehicleTrail::start() {
  path_ = TrailPath(0.5f, keep);
  if (seed.empty()) {
    const glm::vec3 head = transform().position();
    const glm::vec3 back = -transform().forward();
    for (float d = 0.0f; d <= keep; d += 5.0f) seed.push_back(head + back * d);
  }
  path_.reset(seed);
  path_.advance(transform().position());
  placeFollowers();
}

void VehicleTrail::lateUpdate() {
  path_.advance(transform().position());
  placeFollowers();
}

void VehicleTrail::placeFollowers() {
  TrailPath::Walk walk(path_);
  for (const Follower& f : followers) {
    if (!f.vehicle) continue;
    const TrailPath::Pose pose = TrailPath::place(walk, f.middleBehind, f.frontAxle, f.rearAxle);
    f.vehicle->setPosition(pose.position);
    // The turn applies first, in the vehicle's own frame; then the pose lays it along the trail.
    f.vehicle->setRotation(pose.rotation * f.turn);
  }
}

}  // namespace content

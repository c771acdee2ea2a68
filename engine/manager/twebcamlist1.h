#pragma once
// The camera list: the cameras in index order, one slot per camera. A deleted camera leaves an
// empty slot until the manager rebuilds the list, so the numbers of the others do not move
// under the views in the meantime.
//
// The slots hold the cameras, but when a camera dies is the manager's decision: Put and Take
// hand the previous camera back to the caller, which destroys it at the moment it chooses
// (a camera's destructor joins its threads, and those may still call into the manager).
#include <memory>
#include <vector>

#include "engine/camera/twebcam.h"

namespace vdl::engine {

class twebcamlist1 {
  public:
    twebcamlist1() = default;
    twebcamlist1(const twebcamlist1&) = delete;
    twebcamlist1& operator=(const twebcamlist1&) = delete;
    ~twebcamlist1();

    // The camera at a zero-based index; nullptr for an empty slot. Throws std::out_of_range
    // outside 0 .. Count() - 1.
    twebcam* Get(int index) const;
    // Replaces the camera at the index and returns the previous one. Throws std::out_of_range
    // outside 0 .. Count() - 1.
    std::unique_ptr<twebcam> Put(int index, std::unique_ptr<twebcam> camera);
    // Empties the slot and returns its camera.
    std::unique_ptr<twebcam> Take(int index) { return Put(index, nullptr); }
    int Count() const { return static_cast<int>(slots_.size()); }
    // Appends and returns the new slot's index.
    int Add(std::unique_ptr<twebcam> camera);
    // Destroys the cameras still in their slots, from the last to the first, each taken out of
    // its slot before it is destroyed; then removes the slots.
    void Clear();

  private:
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<twebcam>> slots_;
};

}  // namespace vdl::engine

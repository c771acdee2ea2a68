#include "engine/manager/twebcamlist1.h"

#include <stdexcept>
#include <string>

namespace vdl::engine {

twebcamlist1::~twebcamlist1() {
    Clear();
}

void twebcamlist1::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("camera list index out of bounds (" + std::to_string(index) + ")");
}

twebcam* twebcamlist1::Get(int index) const {
    CheckIndex(index);
    return slots_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<twebcam> twebcamlist1::Put(int index, std::unique_ptr<twebcam> camera) {
    CheckIndex(index);
    std::unique_ptr<twebcam> previous = std::move(slots_[static_cast<std::size_t>(index)]);
    slots_[static_cast<std::size_t>(index)] = std::move(camera);
    return previous;
}

int twebcamlist1::Add(std::unique_ptr<twebcam> camera) {
    slots_.push_back(std::move(camera));
    return Count() - 1;
}

void twebcamlist1::Clear() {
    // A camera being destroyed serves hand-offs while it joins its threads; whatever they
    // reach must find the slots in place and the dying camera already gone from its own.
    for (int i = Count() - 1; i >= 0; --i) {
        std::unique_ptr<twebcam> camera = Take(i);
        camera.reset();
    }
    slots_.clear();
}

}  // namespace vdl::engine

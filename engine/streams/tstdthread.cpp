/*
 * Runs the callback on the thread, dropping what it throws; destruction terminates and joins.
 */
#include "engine/streams/tstdthread.h"

namespace vdl::engine {

tstdthread::~tstdthread() {
    Terminate();
    WaitFor();
}

void tstdthread::Execute() {
    try {
        if (callback_) callback_(*this);
    } catch (...) {
    }
}

}  // namespace vdl::engine

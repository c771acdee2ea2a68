/*
 * Hands out local TCP ports from a fixed ring of slots, under one lock. A port is given out when
 * its slot is free and the optional probe accepts it, and it stays taken until it is released. The
 * free functions share a single pool whose probe tries to bind a listener.
 */
#include "recordings/format/link/readerports.h"

#include "recordings/format/link/linksocket.h"
#include "recordings/format/link/readerlink.h"

namespace vdl::rec {

ReaderPortPool::ReaderPortPool(std::int32_t first_port, PortProbe probe)
    : first_(first_port), probe_(std::move(probe)) {}

std::int32_t ReaderPortPool::Allocate() {
    std::lock_guard lock(pool_mu_);
    for (int i = 0; i < kSlots; ++i) {
        // Slots count from 1 and wrap: after slot 50, i = 0 tries 50 again and i = 1 gives 50 % 50
        // + 1 = 1.
        const int slot = (last_slot_ - 1 + i) % kSlots + 1;
        if (taken_[static_cast<std::size_t>(slot - 1)]) continue;
        const std::int32_t port = first_ + slot - 1;
        // A refused port is not marked taken, so a later call probes it again.
        if (probe_ && !probe_(port)) continue;
        taken_[static_cast<std::size_t>(slot - 1)] = true;
        last_slot_ = slot;
        return port;
    }
    return 0;
}

void ReaderPortPool::Release(std::int32_t port) {
    if (port < first_ || port > LastPort()) return;
    std::lock_guard lock(pool_mu_);
    taken_[static_cast<std::size_t>(port - first_)] = false;
}

ReaderPortPool& ReaderPorts() {
    static ReaderPortPool pool(csfirstport, LoopbackPortFree);
    return pool;
}

std::int32_t AllocateReaderPort() {
    return ReaderPorts().Allocate();
}

void ReleaseReaderPort(std::int32_t port) {
    ReaderPorts().Release(port);
}

bool LoopbackPortFree(std::int32_t port) {
    return ListenLoopback(port).ok();
}

}  // namespace vdl::rec

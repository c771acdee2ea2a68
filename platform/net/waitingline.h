#pragma once
// The order in which a listener's connections began to wait for a whole request. A listener
// never refuses a new connection: when its table is full it closes a waiting one, so peers that
// open connections and trickle bytes (or say nothing at all) cannot lock the others out. Bytes
// that do not complete a request do not move a connection back; a connection whose request is
// being served is out of the line until it waits again.
//
// Each connection may name its source (the peer's address). Then the one to close is the
// longest waiting of the source that holds the most waiting connections: one address that
// keeps reopening connections pushes out its own, never every other asker.
//
// One thread: the listener's own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vdl::platform {

class WaitingLine {
  public:
    using Key = std::uint64_t;

    // key begins (again) to wait for a whole request: it goes to the back of the line.
    void Wait(Key key, std::string_view source = {});
    // key leaves the line: its request is being served, or it is gone.
    void Leave(Key key);
    // The connection that has waited longest; nullopt when none waits.
    std::optional<Key> Longest() const;
    // The connection that has waited longest of those not spared; nullopt when none.
    std::optional<Key> Longest(const std::function<bool(Key)>& spared) const;
    // The connection to close to make room: the longest waiting of the source with the most
    // waiting connections; between sources with as many, the one whose connection has waited
    // longest. nullopt when none waits.
    std::optional<Key> Crowded() const;
    bool Waiting(Key key) const { return stamps_.count(key) != 0; }
    std::size_t Size() const { return stamps_.size(); }
    void Clear();

  private:
    struct Entry {
        Key key;
        std::string source;
    };
    std::uint64_t next_stamp_ = 0;
    std::map<std::uint64_t, Entry> line_;  // stamp -> entry, longest waiting first
    std::unordered_map<Key, std::uint64_t> stamps_;
    std::unordered_map<std::string, std::size_t> per_source_;  // waiting connections
};

}  // namespace vdl::platform

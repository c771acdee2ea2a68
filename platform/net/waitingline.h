#pragma once
// The order in which a listener's connections began to wait for a whole request. A listener
// never refuses a new connection: when its table is full it closes the connection at the front
// of this line, the one that has waited longest, so peers that open connections and trickle
// bytes (or say nothing at all) cannot lock the others out. Bytes that do not complete a
// request do not move a connection back; a connection whose request is being served is out of
// the line until it waits again.
//
// One thread: the listener's own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

namespace vdl::platform {

class WaitingLine {
  public:
    using Key = std::uint64_t;

    // key begins (again) to wait for a whole request: it goes to the back of the line.
    void Wait(Key key);
    // key leaves the line: its request is being served, or it is gone.
    void Leave(Key key);
    // The connection that has waited longest; nullopt when none waits.
    std::optional<Key> Longest() const;
    bool Waiting(Key key) const { return stamps_.count(key) != 0; }
    std::size_t Size() const { return stamps_.size(); }
    void Clear();

  private:
    std::uint64_t next_stamp_ = 0;
    std::map<std::uint64_t, Key> line_;  // stamp -> key, longest waiting first
    std::unordered_map<Key, std::uint64_t> stamps_;
};

}  // namespace vdl::platform

/*
 * Admits clients, finds their records again and drops idle ones, all under one mutex. Admit renews
 * last_use, and PurgeOne measures idleness from it. Records are shared, so a holder keeps its
 * record alive after the table has dropped it.
 */
#include "remote/clienttable.h"

#include <algorithm>

#include "remote/tracmjpegplayer.h"
#include "remote/tremotereplyrec.h"

namespace vdl::remote {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Folds only A to Z, whatever the locale. "ABC" and "abc" are then neither less than the
        // other, which makes them one key.
        auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return static_cast<unsigned char>(low(x)) < static_cast<unsigned char>(low(y));
    });
}

ClientTable::Admission ClientTable::Admit(const std::string& key, const std::string& address,
                                          std::int32_t port, const std::string& clientregid,
                                          std::uint16_t connection_id,
                                          std::int32_t password_status) {
    std::lock_guard lock(lock_);
    const auto now = clock_.Monotonic();
    if (auto it = table_.find(key); it != table_.end()) {
        // Checked before last_use is renewed, so requests from another address do not keep the
        // record alive.
        if (it->second->remote_address != address) return {RemoteStatusAddressMismatch, nullptr};
        it->second->last_use = now;
        // An odd status becomes 0; an even one is passed on unchanged, here together with the
        // record.
        return {(password_status & 1) ? 0 : password_status, it->second};
    }
    // Comes before the password check, so a new client meeting a full table gets this status even
    // with a wrong password.
    if (static_cast<std::int64_t>(table_.size()) >= max_clients_)
        return {RemoteStatusTooManyClients, nullptr};
    if (!(password_status & 1)) return {password_status, nullptr};
    auto record = std::make_shared<tclientauthrecord>();
    record->remote_address = address;
    record->remote_port = port;
    record->clientregid = clientregid;
    record->connection_id = connection_id;
    record->last_use = now;
    record->player = std::make_shared<tracmjpegplayer>();
    table_.emplace(key, record);
    return {0, record};
}

bool ClientTable::PurgeOne() {
    std::shared_ptr<tclientauthrecord> gone;  // freed outside the lock
    {
        std::lock_guard lock(lock_);
        const auto now = clock_.Monotonic();
        for (auto it = table_.begin(); it != table_.end(); ++it) {
            if (now - it->second->last_use > kIdleLimit) {
                gone = std::move(it->second);
                table_.erase(it);
                // The erase made the iterator invalid, so the loop must end here.
                break;
            }
        }
    }
    return gone != nullptr;
}

std::size_t ClientTable::Size() const {
    std::lock_guard lock(lock_);
    return table_.size();
}

std::vector<std::shared_ptr<tclientauthrecord>> ClientTable::Records() const {
    std::lock_guard lock(lock_);
    std::vector<std::shared_ptr<tclientauthrecord>> out;
    for (const auto& [k, v] : table_) out.push_back(v);
    return out;
}

}  // namespace vdl::remote

#pragma once
// Deleting recordings from the browser: only through SafeDelete (the hour file a writer holds
// stays), and an encoded recording's ".bmp" thumbnail goes with it.
#include <functional>
#include <string>
#include <vector>

namespace vdl::rec {

inline constexpr const char* kDeleteFailed = "Poistaminen ei onnistunut";

// Deletes each file; failed(path) for one that could not be deleted. Returns how many went.
int DeleteRecordings(const std::vector<std::string>& files, const std::function<void(const std::string&)>& failed);

// Every "*.mjpg", "*.fmpg" (with its ".bmp") and "header.*" file of a camera's record folder;
// failures are ignored. Returns how many went.
int DeleteAllRecordingsIn(const std::string& folder);

}  // namespace vdl::rec

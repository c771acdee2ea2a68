#pragma once
// The camera models the camera manager holds: every .CDF file of the program folder, read in
// the order of a listing sorted without regard to case, at most 600 of them, with the model
// names in lower case beside them. A camera finds its model by its ModelName in lower case;
// when two files hold the same name, the first in that order wins.
//
// Camera threads look their model up while the table may be reloaded on the main thread (the
// model editor reloads it on closing), so a load builds a new table and swaps it in; a thread
// that holds a snapshot keeps reading the table it took.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models/tcameradefinition.h"
#include "platform/guard.h"

namespace vdl::engine {

inline constexpr std::string_view kTooManyModels =
    "Liian monia kameroiden määritystiedostoja. Poista joitakin ja käynnistä uudelleen.";

// One loaded set of models; never changes once built.
class ModelTable {
  public:
    ModelTable() = default;

    std::size_t Count() const { return models_.size(); }
    // Model i (0-based, in load order). i must be below Count().
    const tcameradefinition& Model(std::size_t i) const { return models_.at(i); }
    // The type names in lower case, in load order.
    std::span<const std::string> Names() const { return names_; }
    // The first model whose type name equals name without regard to case.
    std::optional<std::size_t> IndexOf(std::string_view name) const;
    // The model of that name, or null.
    const tcameradefinition* Find(std::string_view name) const;
    bool HasPtz(std::size_t i) const { return i < models_.size() && models_[i].HasPtz(); }

    void Add(const tcameradefinition& model);

  private:
    std::vector<tcameradefinition> models_;
    std::vector<std::string> names_;
};

class CameraModels {
  public:
    static constexpr std::size_t kMaxModels = 600;

    CameraModels() : table_(std::make_shared<const ModelTable>()) {}
    CameraModels(const CameraModels&) = delete;
    CameraModels& operator=(const CameraModels&) = delete;

    // Replaces the table with the models of folder. A file that cannot be read as a whole
    // model is skipped and its message goes to the sink; the other files still load. A
    // 601st model throws VdlError with kTooManyModels, after the first 600 are in place.
    void Load(const std::filesystem::path& folder, const platform::ErrorSink& sink = {});

    // The current table; safe to keep and read on any thread.
    std::shared_ptr<const ModelTable> Snapshot() const;

  private:
    void Publish(std::shared_ptr<const ModelTable> table);

    mutable std::mutex lock_;
    std::shared_ptr<const ModelTable> table_;
};

}  // namespace vdl::engine

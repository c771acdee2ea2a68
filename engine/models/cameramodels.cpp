/*
 * Loads build a complete table outside the lock and then swap one shared pointer under it. Lookups
 * run on a snapshot and take no lock themselves. Add gives a record and its lower-case name the
 * same index, so a position found among the names selects the record.
 */
#include "engine/models/cameramodels.h"

#include <algorithm>
#include <utility>

#include "engine/camera/makerfamily.h"
#include "engine/models/modelfile.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vdl::engine {

std::optional<std::size_t> ModelTable::IndexOf(std::string_view name) const {
    const std::string lower = LowerModelName(name);
    const auto it = std::find(names_.begin(), names_.end(), lower);
    if (it == names_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - names_.begin());
}

const tcameradefinition* ModelTable::Find(std::string_view name) const {
    const auto i = IndexOf(name);
    return i ? &models_[*i] : nullptr;
}

void ModelTable::Add(const tcameradefinition& model) {
    models_.push_back(model);
    names_.push_back(LowerModelName(model.TypeName()));
}

void CameraModels::Load(const std::filesystem::path& folder, const platform::ErrorSink& sink) {
    auto table = std::make_shared<ModelTable>();
    for (const std::string& name : platform::ListFiles(folder, kModelFileMask)) {
        ModelFileRead read = ReadModelFile(folder / name);
        if (!read.model) {
            // One damaged file must not cost the operator every other model.
            if (sink) sink(read.error);
            continue;
        }
        if (table->Count() >= kMaxModels) {
            // Publishing before the throw puts the first 600 models into use even though the
            // caller gets an error. The limit is tested after a successful read, so damaged files
            // take up no place.
            Publish(std::move(table));
            throw platform::VdlError(std::string(kTooManyModels));
        }
        table->Add(*read.model);
    }
    Publish(std::move(table));
}

std::shared_ptr<const ModelTable> CameraModels::Snapshot() const {
    std::lock_guard guard(lock_);
    return table_;
}

void CameraModels::Publish(std::shared_ptr<const ModelTable> table) {
    std::lock_guard guard(lock_);
    // A replaced table lives on until the last snapshot of it is released.
    table_ = std::move(table);
}

}  // namespace vdl::engine

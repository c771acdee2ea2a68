/*
 * Gathers numbered JSON files from a folder into objects, counting up from 1 until one cannot be
 * read, so a gap in the numbers hides the files after it.
 */
#pragma once
// The mails testing/smtppeer.py kept in its folder (mail-1.json, mail-2.json, ...), in order.
#include <filesystem>
#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/files.h"

namespace vdl::ui::testkit {

inline std::vector<QJsonObject> Mails(const std::filesystem::path& dir) {
    std::vector<QJsonObject> out;
    for (int n = 1;; ++n) {
        const auto bytes = vdl::platform::ReadWholeFile(dir / ("mail-" + std::to_string(n) + ".json"));
        if (!bytes) break;
        // Bytes that do not parse as a JSON object still add an entry, an empty one.
        out.push_back(QJsonDocument::fromJson(
                          QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                     static_cast<qsizetype>(bytes->size())))
                          .object());
    }
    return out;
}

}  // namespace vdl::ui::testkit

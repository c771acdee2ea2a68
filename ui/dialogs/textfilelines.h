#pragma once
// The text viewer's file side, without widgets: reading a file into lines (CR LF or LF, the
// bytes as UTF-8), the clipboard text and the printed page's lines.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace vdl::ui {

// Nothing when the file cannot be opened or read.
std::optional<QStringList> ReadTextLines(const std::string& path);
// The lines as one text, each followed by CR LF.
QString JoinCrLf(const QStringList& lines);
// What "Tulosta" prints: the heading with the caption, date and time, an empty line, then
// every line.
QStringList PrintedLines(const QString& caption, const QString& date, const QString& time,
                         const QStringList& lines);

}  // namespace vdl::ui

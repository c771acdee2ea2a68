#pragma once
// The text viewer's file side, without widgets: a file's bytes and where each line lies in
// them (CR LF or LF ends, the bytes read as UTF-8 only when a line is shown), the clipboard
// text and the printed page's lines. A log of millions of lines costs one pass over its bytes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vdl::ui {

class TextLines {
  public:
    TextLines() = default;
    explicit TextLines(QByteArray bytes);

    qsizetype Count() const { return static_cast<qsizetype>(spans_.size()); }
    QString Line(qsizetype i) const;
    QStringList All() const;

  private:
    QByteArray bytes_;
    std::vector<std::pair<qsizetype, qsizetype>> spans_;  // start and length of each line
};

// Nothing when the file cannot be opened or read.
std::optional<TextLines> ReadTextLines(const std::string& path);
// The lines as one text, each followed by CR LF.
QString JoinCrLf(const QStringList& lines);
// What "Tulosta" prints: the heading with the caption, date and time, an empty line, then
// every line.
QStringList PrintedLines(const QString& caption, const QString& date, const QString& time,
                         const QStringList& lines);

}  // namespace vdl::ui

/*
 * Cuts a file's bytes into line spans once and turns them into strings later. ReadTextLines hands
 * the bytes it read to TextLines, whose constructor records where each line starts and how long it
 * is; Line and All decode from those spans. JoinCrLf and PrintedLines work on strings that are
 * already decoded.
 */
#include "ui/dialogs/textfilelines.h"

#include <QFile>
#include <cstring>

namespace vdl::ui {

// A final line end adds no empty last line: "a\r\nb\n" gives the spans (0,1) and (3,1), and empty
// input gives none.
TextLines::TextLines(QByteArray bytes) : bytes_(std::move(bytes)) {
    const char* data = bytes_.constData();
    const qsizetype size = bytes_.size();
    qsizetype start = 0;
    while (start < size) {
        const void* nl = std::memchr(data + start, '\n', static_cast<std::size_t>(size - start));
        const qsizetype end = nl ? static_cast<const char*>(nl) - data : size;
        qsizetype stop = end;
        // The test against start keeps an empty line from looking at the byte before it.
        if (stop > start && data[stop - 1] == '\r') --stop;
        spans_.emplace_back(start, stop - start);
        start = end + 1;
    }
}

QString TextLines::Line(qsizetype i) const {
    // The index is not checked here: it must lie in 0 to Count() - 1.
    const auto& [start, length] = spans_[static_cast<std::size_t>(i)];
    return QString::fromUtf8(bytes_.constData() + start, length);
}

QStringList TextLines::All() const {
    QStringList out;
    out.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i) out.append(Line(i));
    return out;
}

std::optional<TextLines> ReadTextLines(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so the error state tells a failed read from an
    // empty file.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return TextLines(std::move(bytes));
}

QString JoinCrLf(const QStringList& lines) {
    QString text;
    qsizetype size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    text.reserve(size);
    for (const auto& l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    return text;
}

QStringList PrintedLines(const QString& caption, const QString& date, const QString& time,
                         const QStringList& lines) {
    QStringList out;
    out.reserve(lines.size() + 2);
    out.append(QStringLiteral("Tulosta") + caption + QStringLiteral(" ") + QStringLiteral(" on ") +
               QStringLiteral(" ") + date + QStringLiteral(" ") + QStringLiteral("missä") +
               QStringLiteral(" ") + time);
    out.append(QString());
    out.append(lines);
    return out;
}

}  // namespace vdl::ui

#include "ui/dialogs/textfilelines.h"

#include <QFile>

namespace vdl::ui {

std::optional<QStringList> ReadTextLines(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    QStringList lines;
    lines.reserve(bytes.count('\n') + 1);
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? size : end + 1;
        if (end < 0) end = size;
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        lines.append(QString::fromUtf8(bytes.constData() + start, stop - start));
        start = next;
    }
    return lines;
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

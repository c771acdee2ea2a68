// Renders a Markdown file to an A4 PDF with Qt's own Markdown reader and PDF writer.
//   mdtopdf <in.md> <out.pdf> [title]
// Build tooling: the manual the station opens with F1 is made with it. It runs without a
// display (the offscreen platform) and writes the PDF through a temporary, so a failed run
// never leaves a half-written manual behind.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "mdtopdf: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4)
        return Fail(QStringLiteral("usage: mdtopdf <in.md> <out.pdf> [title]"));

    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) return Fail(args[1] + QStringLiteral(": ") + in.errorString());
    const QString markdown = QString::fromUtf8(in.readAll());

    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly)) return Fail(args[2] + QStringLiteral(": ") + out.errorString());
    {
        QPdfWriter pdf(&out);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // QTextDocument::print keeps its own 2 cm margin inside the page and numbers the pages
        // at their foot; the writer's margin is kept small so the two do not add up.
        pdf.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("mdtopdf"));
        if (args.size() == 4) pdf.setTitle(args[3]);

        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10.5);
        doc.setDefaultFont(font);
        doc.setDefaultStyleSheet(QStringLiteral("code { font-family: 'DejaVu Sans Mono'; }"));
        doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
        if (doc.isEmpty()) return Fail(args[1] + QStringLiteral(": empty document"));
        doc.print(&pdf);
    }
    if (!out.commit()) return Fail(args[2] + QStringLiteral(": ") + out.errorString());
    return 0;
}

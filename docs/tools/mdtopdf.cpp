// Renders a Markdown file to an A4 PDF with Qt's own Markdown reader and PDF writer.
//   mdtopdf <in.md> <out.pdf> [title]
// Build tooling: the manual the station opens with F1 is made with it. It runs without a
// display (the offscreen platform) and writes the PDF through a temporary, so a failed run
// never leaves a half-written manual behind.
//
// The chapters (the second-level headings) get a table of contents, "Sisällys", placed before
// the first chapter, which then begins a page of its own. The pages are laid out and painted
// here, from one layout, so the page numbers the contents give are the pages the chapters are
// painted on; each page carries its number at its foot.
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScreen>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "mdtopdf: %s\n", qPrintable(message));
    return 1;
}

std::vector<QTextBlock> Chapters(const QTextDocument& doc) {
    std::vector<QTextBlock> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == 2) out.push_back(b);
    return out;
}

// The page (from 1) on which the block's first line is painted.
int PageOf(const QTextDocument& doc, const QTextBlock& block) {
    const QTextLayout* layout = block.layout();
    const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
    const qreal y = layout->lineCount() > 0
                        ? layout->position().y() + layout->lineAt(0).y() +
                              layout->lineAt(0).height() / 2
                        : top;
    return static_cast<int>(std::floor(y / doc.pageSize().height())) + 1;
}

// The contents: a heading and a borderless table of chapter titles and page numbers, placed
// before the first chapter. Answers the table; its page cells are filled in later.
QTextTable* InsertContents(QTextDocument& doc, const std::vector<QTextBlock>& chapters) {
    // The first chapter begins after the contents, on a page of its own.
    QTextBlockFormat first = chapters.front().blockFormat();
    first.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(chapters.front()).setBlockFormat(first);

    // New blocks go after the end of the block before the first chapter (a block inserted at
    // the chapter's start would take the chapter's text).
    QTextCursor at(chapters.front().previous());
    at.movePosition(QTextCursor::EndOfBlock);
    QTextBlockFormat heading;
    heading.setTopMargin(12);
    heading.setBottomMargin(6);
    QTextCharFormat heading_text;
    heading_text.setFontWeight(QFont::Bold);
    heading_text.setFontPointSize(doc.defaultFont().pointSizeF() * 1.5);
    at.insertBlock(heading, heading_text);
    at.insertText(QStringLiteral("Sisällys"));

    QTextTableFormat table;
    table.setBorder(0);
    table.setCellPadding(2);
    table.setCellSpacing(0);
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 90),
                                     QTextLength(QTextLength::PercentageLength, 10)});
    QTextTable* contents = at.insertTable(static_cast<int>(chapters.size()), 2, table);
    for (int row = 0; row < contents->rows(); ++row) {
        QTextCursor title = contents->cellAt(row, 0).firstCursorPosition();
        title.insertText(chapters[static_cast<std::size_t>(row)].text(), QTextCharFormat());
        QTextCursor page = contents->cellAt(row, 1).firstCursorPosition();
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        page.setBlockFormat(right);
    }
    return contents;
}

// Writes the chapters' pages into the contents; true when none changed.
bool FillPages(QTextTable& contents, const std::vector<int>& pages) {
    bool same = true;
    for (int row = 0; row < contents.rows(); ++row) {
        const QString page = QString::number(pages[static_cast<std::size_t>(row)]);
        const QTextTableCell cell = contents.cellAt(row, 1);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        if (c.selectedText() == page) continue;
        same = false;
        c.insertText(page);
    }
    return same;
}

// A copy of the document laid out afresh on the writer's pages (an edited document's layout
// is brought up to date lazily, piece by piece, and is no measure of its pages): fonts in
// points and the margins (given at the screen's resolution, as the layout expects them) scale
// to the writer's resolution.
std::unique_ptr<QTextDocument> LaidOut(const QTextDocument& doc, QPdfWriter& pdf, qreal margin) {
    std::unique_ptr<QTextDocument> copy(doc.clone());
    copy->documentLayout()->setPaintDevice(&pdf);
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    root.setMargin(margin);
    copy->rootFrame()->setFrameFormat(root);
    copy->setPageSize(QSizeF(pdf.width(), pdf.height()));
    return copy;
}

std::vector<int> ChapterPages(const QTextDocument& doc) {
    std::vector<int> pages;
    for (const QTextBlock& b : Chapters(doc)) pages.push_back(PageOf(doc, b));
    return pages;
}

void PaintPages(QTextDocument& doc, QPdfWriter& pdf, qreal foot_x, qreal foot_y) {
    QPainter painter(&pdf);
    const QSizeF page = doc.pageSize();
    QAbstractTextDocumentLayout::PaintContext context;
    // Black on white paper whatever the palette says.
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) pdf.newPage();
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        context.clip = view;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(doc.defaultFont());
        const QString number = QString::number(i + 1);
        painter.drawText(QPointF(foot_x - QFontMetricsF(doc.defaultFont(), &pdf).horizontalAdvance(number),
                                 foot_y),
                         number);
    }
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
        // The text keeps a 2 cm margin of its own inside the page, the page numbers stand in
        // the bottom one; the writer's margin is kept small so the two do not add up.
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

        const qreal screen_dpi = QGuiApplication::primaryScreen()
                                     ? QGuiApplication::primaryScreen()->logicalDotsPerInchY()
                                     : 96.0;
        const qreal margin = std::floor(2 / 2.54 * screen_dpi);
        std::unique_ptr<QTextDocument> pages = LaidOut(doc, pdf, margin);
        const auto chapters = Chapters(doc);
        if (!chapters.empty() && chapters.front().previous().isValid()) {
            QTextTable* contents = InsertContents(doc, chapters);
            // A page number that grows a digit may move what follows: settle in a few rounds.
            bool settled = false;
            for (int round = 0; round < 4 && !settled; ++round) {
                pages = LaidOut(doc, pdf, margin);
                settled = FillPages(*contents, ChapterPages(*pages));
            }
            if (!settled) return Fail(QStringLiteral("the contents' page numbers do not settle"));
        }

        const qreal scale = pdf.logicalDpiY() / screen_dpi;
        const qreal foot_x = pdf.width() - margin * scale;
        const qreal foot_y = pdf.height() - margin * scale +
                             QFontMetricsF(pages->defaultFont(), &pdf).ascent() +
                             5 * pdf.logicalDpiY() / 72.0;
        PaintPages(*pages, pdf, foot_x, foot_y);
    }
    if (!out.commit()) return Fail(args[2] + QStringLiteral(": ") + out.errorString());
    return 0;
}

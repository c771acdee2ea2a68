/*
 * Edits sixteen extra function entries as a grid of rows in a modal dialog. Edit fills the rows
 * with Open, runs the dialog and lets Store write them back only on Ok. Row i of rows_ belongs to
 * entry i of the array throughout.
 */
#include "ui/cameraeditor/textraedit.h"

#include <string>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/cameraeditor/editorwidgets.h"
#include "ui/modalrun.h"

namespace vdl::ui {

using namespace cameraeditor;

Textraedit::Textraedit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("extraedit"));
    setWindowTitle(QStringLiteral("Extrafunktio editori"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Nimi")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("URL")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Kuvaus")), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Selaa")), 0, 4);
    for (int i = 0; i < 16; ++i) {
        // Names and row labels count from 1, the array from 0: i = 0 gives e1, n1, u1, h1 and b1
        // in grid row 1, below the headings in row 0.
        const std::string n = std::to_string(i + 1);
        Row& r = rows_[static_cast<std::size_t>(i)];
        // The temporary name string lives until the call ends, and the object name has been copied
        // by then.
        r.e = NamedCheck(("e" + n).c_str(), QString::fromStdString(n));
        r.n = NamedLine(("n" + n).c_str(), 255);
        r.u = NamedLine(("u" + n).c_str(), 255);
        r.h = NamedLine(("h" + n).c_str(), 255);
        r.b = NamedCheck(("b" + n).c_str(), QString());
        grid->addWidget(r.e, i + 1, 0);
        grid->addWidget(r.n, i + 1, 1);
        grid->addWidget(r.u, i + 1, 2);
        grid->addWidget(r.h, i + 1, 3);
        grid->addWidget(r.b, i + 1, 4);
    }
    top->addLayout(grid);
    QPushButton* ok = nullptr;
    top->addWidget(OkCancelRow(*this, &ok, QStringLiteral("Peru")));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Overwrites all rows, so text left from a cancelled opening does not return when the dialog is
// used again.
void Textraedit::Open(const ExtraFunctions& entries) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& e = entries[i];
        rows_[i].e->setChecked(e.Enabled());
        rows_[i].n->setText(QString::fromStdString(e.Name()));
        rows_[i].u->setText(QString::fromStdString(e.Url()));
        rows_[i].h->setText(QString::fromStdString(e.Description()));
        rows_[i].b->setChecked(e.OpenInBrowser());
    }
}

// Changes the given entries in place through their setters instead of building new ones, so data
// without a control survives.
void Textraedit::Store(ExtraFunctions& entries) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        auto& e = entries[i];
        e.SetEnabled(rows_[i].e->isChecked());
        e.SetName(rows_[i].n->text().toStdString());
        e.SetUrl(rows_[i].u->text().toStdString());
        e.SetDescription(rows_[i].h->text().toStdString());
        e.SetOpenInBrowser(rows_[i].b->isChecked());
    }
}

bool Textraedit::Edit(ExtraFunctions& entries) {
    Open(entries);
    // On cancel the caller's entries stay untouched, since only Store writes to them.
    if (!RunModalAccepted(*this)) return false;
    Store(entries);
    return true;
}

}  // namespace vdl::ui

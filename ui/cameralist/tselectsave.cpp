/*
 * Lets the operator pick one recording mode through four radio buttons. A button's index is its
 * only tie to a mode: buttons_[i], captions[i] and kModes[i] belong together. Execute marks the
 * current mode with Show, runs the dialog modally and reads the answer back with Chosen.
 */
#include "ui/cameralist/tselectsave.h"

#include <QButtonGroup>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/error.h"

#include "ui/cameralist/okperubuttons.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tselectsave::Tselectsave(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("selectsave"));
    setWindowTitle(QStringLiteral("Muuta tallennusasetuksia"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Uudet talletusasetukset valituille kameroille:"), this));
    // In the order of kModes: the first caption is mode 0, the second 255, the third 254, the last
    // 253. Reordering one list without the other would return the wrong mode for a caption.
    const std::array<QString, 4> captions = {
        QStringLiteral("Tallennus päällä"), QStringLiteral("Tallennus pois päältä"),
        QStringLiteral("Tallenna jos liikettä"), QStringLiteral("Tallenna jos ei liikettä")};
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = new QRadioButton(captions[i], this);
        buttons_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(buttons_[i]);
        layout->addWidget(buttons_[i]);
    }
    QDialogButtonBox* buttons = OkPeruButtons(*this);
    layout->addWidget(buttons);
}

QRadioButton& Tselectsave::Button(int mode) {
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (kModes[i] == mode) return *buttons_[i];
    // Unlike Show and Chosen, which accept a mode outside kModes, this has no button to return for
    // one and throws.
    throw vdl::platform::VdlError("no recording mode " + std::to_string(mode));
}

void Tselectsave::Show(int mode) {
    // An exclusive group keeps one button checked: lift it to clear them all.
    auto* group = buttons_[0]->group();
    group->setExclusive(false);
    for (std::size_t i = 0; i < kModes.size(); ++i) buttons_[i]->setChecked(kModes[i] == mode);
    // Exclusive again before the operator clicks, or several modes could be checked at once.
    group->setExclusive(true);
}

int Tselectsave::Chosen(int mode) const {
    for (std::size_t i = 0; i < kModes.size(); ++i)
        if (buttons_[i]->isChecked()) return kModes[i];
    // Reached when no button is checked: Show(7) clears all four, and "Ok" without a choice gives
    // 7 back unchanged.
    return mode;
}

std::optional<int> Tselectsave::Execute(int mode) {
    Show(mode);
    if (!RunModalAccepted(*this)) return std::nullopt;
    return Chosen(mode);
}

}  // namespace vdl::ui

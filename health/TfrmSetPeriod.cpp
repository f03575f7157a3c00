/*
 * A dialog for choosing a season (autumn or spring, as radio buttons 0 and 1) and a year. OK
 * accepts and Cancel rejects; the caller sets and reads the choice through SetItemIndex, ItemIndex
 * and seYear around exec.
 */
#include "health/TfrmSetPeriod.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmSetPeriod* frmSetPeriod = nullptr;

TfrmSetPeriod::TfrmSetPeriod(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetPeriod"));
    setWindowTitle(QStringLiteral("Установка периода"));
    auto* lay = new QVBoxLayout(this);

    rgSeasons = new QGroupBox(QStringLiteral("Название периода"), this);
    rgSeasons->setObjectName(QStringLiteral("rgSeasons"));
    auto* grid = new QGridLayout(rgSeasons);
    // Each radio button gets the id of its position, so ItemIndex and SetItemIndex use the same
    // 0/1 numbers as the item list.
    rgSeasonsItems = new QButtonGroup(this);
    const QString items[2] = {QStringLiteral("Осень"), QStringLiteral("Весна")};
    for (int i = 0; i < 2; ++i) {
        auto* rb = new QRadioButton(items[i], rgSeasons);
        rb->setObjectName(QStringLiteral("rgSeasons%1").arg(i));
        rgSeasonsItems->addButton(rb, i);
        grid->addWidget(rb, 0, i);
    }
    lay->addWidget(rgSeasons);

    auto* year = new QGroupBox(QStringLiteral("Год"), this);
    auto* yl = new QHBoxLayout(year);
    seYear = new QSpinBox(year);
    seYear->setObjectName(QStringLiteral("seYear"));
    // Years outside 1977..2050 cannot be entered, and a value set outside the range is clamped to
    // the nearest bound.
    seYear->setRange(1977, 2050);
    seYear->setValue(2000);
    yl->addWidget(seYear);
    lay->addWidget(year);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("Установить период"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter anywhere in the dialog presses this button.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmSetPeriod::ItemIndex() const
{
    // The group is exclusive, so at most one id is checked; before any choice, checkedId gives -1.
    return rgSeasonsItems->checkedId();
}

void TfrmSetPeriod::SetItemIndex(int index)
{
    // An index with no button, such as -1 or 2, leaves the current choice as it is.
    if (QAbstractButton* b = rgSeasonsItems->button(index))
        b->setChecked(true);
}

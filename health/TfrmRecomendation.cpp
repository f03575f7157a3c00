/*
 * Builds the recommendations dialog: a list of titles over a read-only rich-text view, and a close
 * button that rejects the dialog. AddRecommendation keeps a copy of each RTF block with its title
 * and appends the title to the list, so list item i and m_items[i] stay paired;
 * ClearRecommendations empties both. Choosing an item looks up its object by the list's current
 * index and loads its RTF into the view. The first instance built becomes the global
 * frmRecomendation and clears it when destroyed.
 */
#include "health/TfrmRecomendation.h"

#include "platform/richtext/RichEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRecomendation* frmRecomendation = nullptr;

TfrmRecomendation::TfrmRecomendation(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmRecomendation"));
    setWindowTitle(QStringLiteral("Рекомендации"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(560, 420);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Список рекомендаций"), this));
    cbRecomendation = new QComboBox(this);
    cbRecomendation->setObjectName(QStringLiteral("cbRecomendation"));
    lay->addWidget(cbRecomendation);
    auto* box = new QGroupBox(QStringLiteral("Текст"), this);
    auto* boxLay = new QVBoxLayout(box);
    reRecommendation = new qw::RichEdit(box);
    reRecommendation->setObjectName(QStringLiteral("reRecommendation"));
    reRecommendation->setReadOnly(true);
    boxLay->addWidget(reRecommendation);
    lay->addWidget(box, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(Button1);
    lay->addLayout(bottom);
    // A choice by the user, the same item again included, loads the text afresh.
    connect(cbRecomendation, &QComboBox::activated, this, &TfrmRecomendation::cbRecomendationChange);
    // Only the first dialog registers itself; a later one leaves the global pointing at the first.
    if (!frmRecomendation)
        frmRecomendation = this;
}

TfrmRecomendation::~TfrmRecomendation()
{
    if (frmRecomendation == this)
        frmRecomendation = nullptr;
}

void TfrmRecomendation::AddRecommendation(const QByteArray& source, const QString& title)
{
    auto item = std::make_unique<TRecomObject>();
    item->Stream = source;
    item->Title = title;
    // The object is stored before its title is listed, so the new item's index is its slot in
    // m_items.
    m_items.push_back(std::move(item));
    cbRecomendation->addItem(title);
}

void TfrmRecomendation::ClearRecommendations()
{
    cbRecomendation->clear();
    // Both are emptied together so that no index can reach an object of the previous list.
    m_items.clear();
}

const TRecomObject* TfrmRecomendation::Recommendation(int i) const
{
    return i >= 0 && i < int(m_items.size()) ? m_items[i].get() : nullptr;
}

void TfrmRecomendation::cbRecomendationChange()
{
    // An empty list gives index -1, which yields null and leaves the shown text as it was.
    if (const TRecomObject* item = Recommendation(cbRecomendation->currentIndex()))
        reRecommendation->loadRtf(item->Stream);
}

/*
 * Builds a dialog holding a single grid. The first instance becomes the shared frmIndCardAll, and
 * only that instance clears it when destroyed.
 */
#include "health/TfrmIndCardAll.h"

#include "platform/ui/StringGrid.h"

#include <QVBoxLayout>

TfrmIndCardAll* frmIndCardAll = nullptr;

TfrmIndCardAll::TfrmIndCardAll(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmIndCardAll"));
    setWindowTitle(QStringLiteral("Индивидуальная карта учащегося"));
    auto* lay = new QVBoxLayout(this);
    sgReport = new qw::StringGrid(this);
    sgReport->setObjectName(QStringLiteral("sgReport"));
    lay->addWidget(sgReport);
    if (!frmIndCardAll)
        frmIndCardAll = this;
}

TfrmIndCardAll::~TfrmIndCardAll()
{
    if (frmIndCardAll == this)
        frmIndCardAll = nullptr;
}

/*
 * A dialog that holds a single string grid and registers its first instance as the global
 * frmPhisicProfile.
 */
#include "health/TfrmPhisicProfile.h"

#include "platform/ui/StringGrid.h"

#include <QVBoxLayout>

TfrmPhisicProfile* frmPhisicProfile = nullptr;

TfrmPhisicProfile::TfrmPhisicProfile(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPhisicProfile"));
    setWindowTitle(QStringLiteral("Профиль физического развития"));
    auto* lay = new QVBoxLayout(this);
    sgData = new qw::StringGrid(this);
    sgData->setObjectName(QStringLiteral("sgData"));
    lay->addWidget(sgData);
    // Only the first dialog built takes the global pointer, and the destructor clears the pointer
    // only while it still points here.
    if (!frmPhisicProfile)
        frmPhisicProfile = this;
}

TfrmPhisicProfile::~TfrmPhisicProfile()
{
    if (frmPhisicProfile == this)
        frmPhisicProfile = nullptr;
}

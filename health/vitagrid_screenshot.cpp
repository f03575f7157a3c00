// Starts vitagrid's windows as the program does, walks to a pupil, opens the first
// parameter group and saves a picture of the screen: for a person to look at, run under
// Xvfb.
#include "health/TParamHolder.h"
#include "health/TdmData.h"
#include "health/TfrmMain.h"
#include "health/TfrmParams.h"
#include "health/VitagridStartup.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("Мониторинг здоровья учащихся"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("vitagrid.png");
    const int group = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    CreateVitagridForms();
    frmMain->move(10, 10);
    frmMain->show();
    QTimer::singleShot(300, [group] {
        frmMain->btnChangeLevelClick();           // classes of the first parallel
        frmMain->btnChangeLevelClick();           // pupils of the first class
        frmMain->sgNames->setCurrentCell(2, 1);   // the third pupil
        const auto groups = frmMain->sbParamGroupsBox->findChildren<TParamGroupHolder*>(
            QString(), Qt::FindDirectChildrenOnly);
        if (group >= 0 && group < groups.size()) {
            frmParams->move(frmMain->x() + 230, frmMain->y() + 120);
            QTimer::singleShot(100, [] {
                const auto params = frmParams->Params();
                if (!params.isEmpty()) {
                    params.first()->ChangedBox->setChecked(true);
                    params.first()->DatePicker->SetChecked(true);
                    params.first()->ChangedBoxClick();
                }
            });
            groups[group]->Button->click();
        }
    });
    QTimer::singleShot(1500, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        if (frmParams->isVisible())
            frmParams->reject();
        app.quit();
    });
    const int rc = app.exec();
    FreeVitagridForms();
    return rc;
}

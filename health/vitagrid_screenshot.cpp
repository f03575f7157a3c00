// Starts vitagrid's windows as the program does, walks to a pupil, opens the first
// parameter group (or the group of the number given) or an assessment window (card,
// cardright: the card narrowed and scrolled to its last period, recom,
// level, profile, ready, diag, brain, heart, report sorted by age, reportpie), the room
// conditions (room, roomprint) or the examination protocol (protocol) and saves a picture
// of the screen: for a person to look at, run under Xvfb.
#include "health/TParamHolder.h"
#include "health/TdmData.h"
#include "health/TfrmMain.h"
#include "health/TfrmPhisicLevelDiffClass.h"
#include "health/TfrmRep1ByClass.h"
#include "platform/ui/FrozenStringGrid.h"
#include "health/TfrmSchoolParams.h"
#include "health/TfrmRoomReport.h"
#include "health/TfrmBrainWork.h"
#include "health/TfrmHeartSystem.h"
#include "health/TfrmIndividualCard.h"
#include "health/TfrmParams.h"
#include "health/TfrmPhisicalLevel.h"
#include "health/TfrmPhisicalReady.h"
#include "platform/ui/StringGrid.h"
#include "health/VitagridStartup.h"
#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("Мониторинг здоровья учащихся"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("vitagrid.png");
    const QString view = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool numeric = true;
    const int group = view.isEmpty() ? 0 : view.toInt(&numeric);
    CreateVitagridForms();
    frmMain->move(10, 10);
    frmMain->show();
    QTimer::singleShot(300, [group, numeric, view] {
        frmMain->btnChangeLevelClick();           // classes of the first parallel
        frmMain->btnChangeLevelClick();           // pupils of the first class
        frmMain->sgNames->setCurrentCell(2, 1);   // the third pupil
        if (!numeric) {
            // A second step inside the window opened, for the windows opened from another.
            QTimer::singleShot(400, [view] {
                if (view == QLatin1String("recom"))
                    frmIndividualCard->Button2->click();
                else if (view == QLatin1String("cardright")) {
                    frmIndividualCard->resize(640, 560);
                    QScrollBar* bar = frmIndividualCard->sgReport->horizontalScrollBar();
                    bar->setValue(bar->maximum());
                }
                else if (view == QLatin1String("profile")) {
                    frmPhisicalLevel->sgData->setRow(frmPhisicalLevel->sgData->rowCount() - 1);
                    frmPhisicalLevel->Button2->click();
                } else if (view == QLatin1String("diag"))
                    frmPhisicalReady->Button2->click();
            });
            if (view == QLatin1String("school")) {
                QTimer::singleShot(200, [] {
                    frmSchoolParams->cbRooms->setCurrentIndex(1);
                    frmSchoolParams->cbDates->setCurrentIndex(1);
                });
                frmMain->PageControl1->setCurrentWidget(frmMain->tsShool);
                const auto school = frmMain->sbSchoolParamGroupsBox->findChildren<TParamGroupHolder*>();
                if (!school.isEmpty())
                    school.first()->Button->click();
                return;
            }
            if (view == QLatin1String("room") || view == QLatin1String("roomprint")) {
                QTimer::singleShot(200, [view] {
                    frmRoomReport->cbRooms->setCurrentIndex(0);
                    frmRoomReport->cbDates->setCurrentIndex(frmRoomReport->cbDates->count() - 1);
                    if (view == QLatin1String("roomprint"))
                        QTimer::singleShot(200, [] { frmRoomReport->Button2->click(); });
                });
                frmMain->btnEnvConditions->click();
                return;
            }
            if (view == QLatin1String("older")) {
                // The first group in an earlier period, where the panels are empty.
                frmMain->FPeriod = THealthPeriod{0, 2024};
                frmMain->ShowPeriodCaption();
                const auto groups = frmMain->sbParamGroupsBox->findChildren<TParamGroupHolder*>(
                    QString(), Qt::FindDirectChildrenOnly);
                if (!groups.isEmpty()) {
                    frmParams->move(frmMain->x() + 230, frmMain->y() + 120);
                    groups.first()->Button->click();
                }
                return;
            }
            if (view == QLatin1String("protocol")) {
                frmMain->FPeriod = THealthPeriod{0, 2026};
                frmMain->ShowPeriodCaption();
                frmMain->btnIndReport->click();
                return;
            }
            if (view == QLatin1String("pie") || view == QLatin1String("adapt") || view == QLatin1String("dynamics")) {
                frmMain->btnListBackClick();            // back to the classes
                frmMain->sgNames->setCurrentCell(1, 1); // the second class
                if (view == QLatin1String("dynamics"))
                    QTimer::singleShot(200, [] { frmPhisicLevelDiffClass->btnDinamic->click(); });
                if (view == QLatin1String("adapt"))
                    frmMain->btnHeartSystem->click();
                else
                    frmMain->btnPhisicalLevel->click();
                return;
            }
            if (view == QLatin1String("report") || view == QLatin1String("reportpie")) {
                // The first class in the autumn of 2026, when the demo class shows every level.
                frmMain->btnListBackClick();
                frmMain->sgNames->setCurrentCell(0, 1);
                frmMain->FPeriod = THealthPeriod{1, 2026};
                if (view == QLatin1String("reportpie")) {
                    // The buttons come with the filled report: wait for them on a loaded machine.
                    auto* poll = new QTimer(frmMain);
                    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                        if (QToolButton* b = frmRep1ByClass->DiffButtons.value(2)) {
                            poll->stop();
                            b->click();
                        }
                    });
                    poll->start(300);
                }
                else
                    QTimer::singleShot(300, [] {
                        emit frmRep1ByClass->sgReport->horizontalHeader()->sectionClicked(0);
                    });
                frmMain->btnIndCard->click();
                return;
            }
            if (view == QLatin1String("card") || view == QLatin1String("cardright") || view == QLatin1String("recom"))
                frmMain->btnIndCard->click();
            else if (view == QLatin1String("level") || view == QLatin1String("profile"))
                frmMain->btnPhisicalLevel->click();
            else if (view == QLatin1String("ready") || view == QLatin1String("diag"))
                frmMain->btnPhisicalReady->click();
            else if (view == QLatin1String("brain"))
                frmMain->btnBrainWork->click();
            else if (view == QLatin1String("heart"))
                frmMain->btnHeartSystem->click();
            return;
        }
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
        // Close whatever modal windows are open, the innermost first.
        while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
        if (frmParams->isVisible())
            frmParams->reject();
        app.quit();
    });
    const int rc = app.exec();
    FreeVitagridForms();
    return rc;
}

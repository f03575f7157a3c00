// Starts ostrel's main window on the demo database as the program does after the login,
// opens the first pupil's entry page and saves a picture of the screen: for a person to
// look at, run under Xvfb. With "closed" as the second argument the page is closed again
// before the picture, with "motivation" the page's motivation chart is shown; with "login"
// it shows the login dialog;
// with "klass:<0-8>" or "paral:<1-7>" a class or parallel view, and with ":<tag>" after it
// the chart of that view's button.
#include "platform/ui/Application.h"
#include "psychology/TDM.h"
#include "psychology/TfrmAuth.h"
#include "psychology/TfrmInd.h"
#include "psychology/TfrmMain.h"
#include "psychology/TfrmResultView.h"
#include "tests/support/ScreenGrab.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <QToolButton>

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("ОСТРЕЛ"));
    QApplication::setApplicationDisplayName(QStringLiteral("ОСТРЕЛ"));
    qw::test::answerNoToQuestions();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ostrel.png");
    const bool login = argc > 2 && QByteArray(argv[2]) == "login";
    DM = new TDM;
    if (DM->Failed)
        return 1;
    if (DM->ExecQuery(1, QStringLiteral("SELECT * FROM GETSSCHOOLNAME"), false, false) && !DM->IBQ1.isEmpty())
        DM->SchoolName = DM->IBQ1.asString(QStringLiteral("ONAME"));
    auto grab = [&] {
        qw::test::grabScreen(out);
        app.quit();
    };
    if (login) {
        TfrmAuth dlg;
        dlg.eFam->setText(QStringLiteral("Соколова"));
        dlg.eImy->setText(QStringLiteral("Ирина"));
        dlg.ePass->setText(QStringLiteral("1234"));
        dlg.show();
        QTimer::singleShot(800, grab);
        return app.exec();
    }
    new TfrmMain;
    frmMain->show();
    const QList<QByteArray> view = argc > 2 ? QByteArray(argv[2]).split(':') : QList<QByteArray>{};
    if (view.size() >= 2) {
        QTimer::singleShot(300, [view] {
            if (view[0] == "klass")
                frmMain->OpenKlassView(static_cast<ResultViews::Klass>(view[1].toInt()));
            else
                frmMain->sbPClick(view[1].toInt());
            if (view.size() > 2) {
                QTimer::singleShot(100, [view] {
                    const int tag = view[2].toInt();
                    if (QToolButton* b = frmMain->ResultFrame()->chartButtons.value(tag - 1))
                        b->click();
                });
            }
        });
        // A chart window runs its own modal loop: leave from inside it once the picture is taken.
        QTimer::singleShot(1500, [out] {
            qw::test::grabScreen(out);
            std::_Exit(0);
        });
        return app.exec();
    }
    const int pupil = argc > 3 ? QByteArray(argv[3]).toInt() : 0;
    const bool closed = argc > 2 && QByteArray(argv[2]) == "closed";
    const bool motivation = argc > 2 && QByteArray(argv[2]) == "motivation";
    // One timer at a time, in one order: open the page, then either the chart (whose own
    // modal loop the picture is taken from) or the picture of the page. A second timer
    // running beside the chart's loop would end the program under the open chart.
    QTimer::singleShot(300, [pupil, closed, motivation, out, grab] {
        frmMain->cbUch->setCurrentIndex(pupil);
        frmMain->cbUchChange();
        frmMain->sbInd->click();
        if (closed)
            frmMain->sbClose->click();
        if (motivation && frmMain->IndFrame()) {
            QTimer::singleShot(1200, [out] {
                qw::test::grabScreen(out);
                std::_Exit(0);
            });
            frmMain->IndFrame()->btnMotiv->click();
            return;
        }
        QTimer::singleShot(1200, grab);
    });
    const int rc = app.exec();
    delete frmMain;
    delete DM;
    return rc;
}

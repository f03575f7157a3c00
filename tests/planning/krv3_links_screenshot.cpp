// A picture of the window linking a subject to the exemplary programme, for a person to
// look at, run under Xvfb with the demo settings (see scripts/screenshot):
//   xvfb-run -a -s "-screen 0 1280x800x24" krv3_links_screenshot links.png [print.png]
// The school's Русский язык on the left with a unit focused and its links open; on the
// right the exemplary subject without the units already linked to it. The second picture
// (JPEG) is the page of the print of the subject's unlinked units. With "systems" instead
// of the second picture it shows the list of educational systems.
#include "model/Krv3Reads.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3Main.h"
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrKrv3MetaprogramSbjLinks.h"
#include "planning/TfrmKrv3MetaprogramSubjLinks.h"
#include "platform/db/SqlCommand.h"
#include "platform/report/ReportExporter.h"
#include "platform/ui/Application.h"
#include "tests/support/ScreenGrab.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

void openAll(TfrKrv3MetaprogramSbjLinks* f, const QString& focus)
{
    for (qw::TreeNode* n = f->vst->firstNode(); n; n = f->vst->nextNode(n)) {
        const T3SubjectItem& r = n->record<T3SubjectItem>();
        if (r.Kind != NodeKind::DE || r.Name == focus)
            f->vst->expandNode(n);
        if (r.Name == focus)
            f->vst->setFocusedNode(n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("КОРВЕЛ 3"));
    qw::test::answerNoToQuestions();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("links.png");
    const QString print = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    InstallKrv3Planning();
    CreateKrv3Forms();
    frmKrv3Main->show();
    TfrmKrv3MetaprogramSubjLinks* w = nullptr;
    QTimer::singleShot(300, [&] {
        frmKrv3Main->actConnect->trigger();
        if (!dmKrv3->IBDatabase1.connected()) {
            qWarning("krv3_links_screenshot: not connected");
            app.quit();
            return;
        }
        if (print == QLatin1String("systems")) {
            // The list runs its own modal loop: the picture is taken from inside it.
            QTimer::singleShot(1500, [&] {
                qw::test::grabScreen(file);
                if (QWidget* list = QApplication::activeModalWidget())
                    list->close();
                app.quit();
            });
            frmKrv3Main->actSubjectPrograms->trigger();
            return;
        }
        int subject = 0;
        Krv3ReadRows(QStringLiteral("select ID from KRV3_EDUTREE where METAPROGRAMID = 2 and PARENTID is null "
                                    "and NAME = 'Русский язык'"),
                     {}, [&](qw::SqlCommand& q) { subject = intField(q, "id"); });
        w = new TfrmKrv3MetaprogramSubjLinks(frmKrv3Main);
        w->SetSubjectID(subject);
        w->show();
        openAll(w->frLinkedSubject, QString());
        openAll(w->frSubject, QStringLiteral("Глагол: время, лицо, число"));
        // Grabbed once the window has surely been painted, also on a busy machine.
        QTimer::singleShot(2500, [&] {
            qw::test::grabScreen(file);
            if (print.isEmpty()) {
                app.quit();
                return;
            }
            QTimer::singleShot(1000, [&] {
                qw::JpegExporter jpeg;
                jpeg.dpi = 96;
                jpeg.exportReport(w->frxReport1Pages, print);
                if (QWidget* preview = QApplication::activeModalWidget())
                    preview->close();
                app.quit();
            });
            w->tbSubjectFiltered->click();
            w->actPrintSubjectFiltered->trigger();
        });
    });
    return app.exec();
}

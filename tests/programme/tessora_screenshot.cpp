// Starts tessora's windows as the program does, connects to the demo databases, chooses
// a block with a report template, prepares its report and saves pictures of the screen:
// for a person to look at, run under Xvfb by scripts/screenshot.
//   tessora_screenshot <picture.png>
// writes <picture.png> (the variant page), <picture>-beside.png (another workstation's stored
// variant shown beside it), <picture>-report.png (the block's report from the
// model), <picture>-preview.png (the block preview), <picture>-veatypes.png and
// <picture>-subjects.png (the two pickers of reports from the model), <picture>-inserted.png
// (the variant after both insertions) and <picture>-print.png (the print preview).
#include "platform/ui/Application.h"
#include "platform/richtext/RichEdit.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "platform/ui/Messages.h"
#include "platform/ui/VirtualTree.h"
#include "model/ModelItems.h"
#include "tests/support/ScreenGrab.h"

#include <QDialog>
#include <QMenu>
#include <QPushButton>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("ТЕССОРА"));
    QApplication::setApplicationDisplayName(QStringLiteral("ТЕССОРА"));
    qw::test::answerNoToQuestions();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tessora.png");
    const QFileInfo fi(out);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    const QString reportOut = base + QStringLiteral("-report.png");
    const QString previewOut = base + QStringLiteral("-preview.png");
    CreateTszForms();
    frmTszMain->show();
    QTimer::singleShot(300, [] {
        frmTszMain->actConnect->trigger();
        const auto found = frmTszMain->cbnChapters->findItems(QStringLiteral("1.1. Пояснительная записка"),
                                                              Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return;
        frmTszMain->cbnChapters->setCurrentItem(found.constFirst());
        frmTszMain->cbnChaptersButtonClicked(found.constFirst());
        if (QAbstractButton* b = frmTszMain->grpTszBlocks->button(2))
            b->click();
        frmTszMain->PageControl1->setCurrentWidget(frmTszMain->tsVariant);
    });
    QTimer::singleShot(1200, [&] {
        qw::test::grabScreen(out);
        // Another workstation's text beside the one typed here, as a save that found it shows it.
        frmTszMain->reStored->loadRtf(frmTszMain->reVar->saveRtf());
        frmTszMain->pnlStored->show();
        QApplication::processEvents();
        qw::test::grabScreen(base + QStringLiteral("-beside.png"));
        frmTszMain->pnlStored->hide();
        frmTszMain->PageControl1->setCurrentWidget(frmTszMain->tsReport);
        frmTszMain->actGetReportData->trigger();
    });
    QTimer::singleShot(2200, [&] {
        qw::test::grabScreen(reportOut);
        frmTszMain->PageControl1->setCurrentWidget(frmTszMain->tsPreview);
    });
    const auto grab = [](const QString& path) { qw::test::grabScreen(path); };
    // Runs the report of the first block of `paragraph` whose picker `pick` answers.
    const auto insert = [&](const QString& paragraph, const QString& picture,
                            const std::function<void(TfrmKrv3BrowseContainer*)>& pick) {
        const auto found = frmTszMain->cbnChapters->findItems(paragraph, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return;
        frmTszMain->cbnChaptersButtonClicked(found.constFirst());
        if (QAbstractButton* b = frmTszMain->grpTszBlocks->button(1))
            b->click();
        frmTszMain->PageControl1->setCurrentWidget(frmTszMain->tsVariant);
        QTimer::singleShot(800, [&, picture, pick] {
            auto* dlg = qobject_cast<TfrmKrv3BrowseContainer*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            pick(dlg);
            QTimer::singleShot(400, [&, dlg, picture] {
                grab(picture);
                dlg->btnOk->click();
            });
        });
        if (QAction* a = frmTszMain->dropVarReport->actions().value(0))
            a->trigger();
    };
    QTimer::singleShot(3000, [&] {
        grab(previewOut);
        // The inserted lines are not saved when the next block is chosen.
        qw::Messages::setPromptHandler([](const qw::Prompt&) { return int(QMessageBox::No); });
        insert(QStringLiteral("2.1. Программа формирования универсальных учебных действий"),
               base + QStringLiteral("-veatypes.png"), [](TfrmKrv3BrowseContainer* dlg) {
                   qw::VirtualTree* vst = dlg->Frame->vst;
                   if (vst->rootNodeCount() > 0)
                       vst->setFocusedNode(vst->rootNode(0));
               });
        insert(QStringLiteral("2.2. Программы отдельных учебных предметов"), base + QStringLiteral("-subjects.png"),
               [](TfrmKrv3BrowseContainer* dlg) {
                   qw::VirtualTree* vst = dlg->Frame->vst;
                   if (vst->rootNodeCount() < 2)
                       return;
                   qw::TreeNode* system = vst->rootNode(1);
                   vst->expandNode(system);
                   for (int i = 0; i < system->childCount(); ++i) {
                       qw::TreeNode* subject = system->child(i);
                       if (subject->record<T3SubjectItem>().Name != QStringLiteral("Литературное чтение"))
                           continue;
                       vst->setCheckState(subject, Qt::Checked);
                       vst->expandNode(subject);
                       if (subject->childCount() > 0)
                           vst->setCheckState(subject->child(subject->childCount() - 1), Qt::Checked);
                   }
               });
        QTimer::singleShot(500, [&] {
            grab(base + QStringLiteral("-inserted.png"));
            QTimer::singleShot(1000, [&] {
                if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    grab(base + QStringLiteral("-print.png"));
                    dlg->reject();
                }
                QTimer::singleShot(200, [&] { app.quit(); });
            });
            frmTszMain->actPrintAll->trigger();
        });
    });
    const int rc = app.exec();
    delete frmTszMain;
    return rc;
}

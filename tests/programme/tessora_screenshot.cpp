// Starts tessora's windows as the program does, connects to the demo databases, chooses
// a block with a report template, prepares its report and saves pictures of the screen:
// for a person to look at, run under Xvfb by scripts/screenshot.
//   tessora_screenshot <picture.png>
// writes <picture.png> (the variant page), <picture>-report.png (the block's report from the
// model) and <picture>-preview.png (the block preview).
#include "platform/ui/Application.h"
#include "programme/TfrmTszMain.h"
#include "programme/TszStartup.h"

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

int main(int argc, char** argv)
{
    qw::Application app(argc, argv, QStringLiteral("ТЕССОРА"));
    QApplication::setApplicationDisplayName(QStringLiteral("ТЕССОРА"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tessora.png");
    const QFileInfo fi(out);
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    const QString reportOut = base + QStringLiteral("-report.png");
    const QString previewOut = base + QStringLiteral("-preview.png");
    CreateTszForms();
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    frmTszMain->resize(std::min(1260, screen.width() - 20), std::min(780, screen.height() - 20));
    frmTszMain->move(10, 10);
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
        QGuiApplication::primaryScreen()->grabWindow(0).save(out);
        frmTszMain->PageControl1->setCurrentWidget(frmTszMain->tsReport);
        frmTszMain->actGetReportData->trigger();
    });
    QTimer::singleShot(2200, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(reportOut);
        frmTszMain->PageControl1->setCurrentWidget(frmTszMain->tsPreview);
    });
    QTimer::singleShot(3000, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0).save(previewOut);
        app.quit();
    });
    const int rc = app.exec();
    delete frmTszMain;
    return rc;
}

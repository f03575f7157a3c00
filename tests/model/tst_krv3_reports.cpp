// The didactic-unit report against the demo model: its lines for a unit deep in a subject,
// how each kind of line looks, a unit that is not in the database, and the main window's
// action from the docked windows (only a focused unit opens the report).
#include "model/BrowseForLink.h"
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TdmKrv3Reports.h"
#include "model/TfrKrv3Tree.h"
#include "model/TfrmKrv3Main.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3ReportPages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using krv3test::exec;
using krv3test::fillUnder;
using krv3test::lines;

namespace {


// The text items of the first page on the baseline of the last item whose text starts with
// `text` (a long name wraps), left to right; empty when no item starts so.
QList<const qw::PreparedItem*> lineItems(const qw::PreparedReport& r, const QString& text)
{
    const qw::PreparedItem* found = nullptr;
    for (const qw::PreparedItem& it : r.pages.value(0).items)
        if (it.kind == qw::PreparedItem::Kind::Text && it.text.startsWith(text))
            found = &it;
    if (!found)
        return {};
    const double base = found->rect.top() + found->baseline;
    QList<const qw::PreparedItem*> out;
    for (const qw::PreparedItem& it : r.pages[0].items)
        if (it.kind == qw::PreparedItem::Kind::Text && std::fabs(it.rect.top() + it.baseline - base) < 0.5)
            out << &it;
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
    return out;
}


// Follows a path in any model tree: a positive step is a node's ID, a negative one the
// first child of that kind.
qw::TreeNode* walk(TfrKrv3Tree* f, const QList<int>& steps)
{
    qw::TreeNode* n = nullptr;
    for (int step : steps) {
        if (n)
            f->vst->loadChildren(n);
        const int count = n ? n->childCount() : f->vst->rootNodeCount();
        qw::TreeNode* next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            qw::TreeNode* c = n ? n->child(i) : f->vst->rootNode(i);
            if (step > 0 ? AnyNodeId(c) == step : AnyNodeKind(c) == -step)
                next = c;
        }
        if (!next)
            return nullptr;
        n = next;
    }
    return n;
}

const QStringList kUnit2191 = {
    "Математика",
    "Числа и величины",
    "Старинные меры величин",
    "Старинные русские меры длины и массы: аршин, сажень, пуд",
    "Связанные единицы предмета: Математика",
    "4.1.3 Единицы величин: масса, время, длина, площадь",
    "4.4.2 Периметр и площадь прямоугольника",
    "Планируемые результаты. Выпускник научится",
    "2.1.4.1 переводить старинные меры длины в современные единицы",
    "Фундаментальное ядро. Математика",
    "3.1.1 Единицы длины, массы, времени",
};

} // namespace

class TestKrv3Reports : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    QList<qw::Prompt> m_prompts;

    TfrKrv3Tree* docked(int windowType)
    {
        for (const auto& w : frmKrv3Main->views().front()->Windows)
            if (w->WindowType == windowType)
                return w->Frame;
        return nullptr;
    }

private slots:
    void init()
    {
        qw::test::recordPrompts(m_prompts);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
        QVERIFY(dmKrv3Reports);
    }

    void cleanup()
    {
        delete frmKrv3Main;
        QVERIFY(!dmKrv3Reports);
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // ---- the report ------------------------------------------------------------------------

    void unitDeepInASubject()
    {
        QCOMPARE(dmKrv3Reports->PrepareDEReport(2191), kUnit2191.size());
        const qw::PreparedReport& r = dmKrv3Reports->frxReport1Pages;
        QCOMPARE(r.pageCount(), 1);
        QCOMPARE(r.pages[0].width, 210.0);
        QCOMPARE(r.pages[0].height, 297.0);
        // The way down to the unit, the unit, then its links by kind with their numbers;
        // the unit's own number is never printed beside a name.
        QCOMPARE(lines(r), kUnit2191);
        // Read and committed in one go: nothing is left open on the one transaction.
        QVERIFY(!dmKrv3->trnMain.active());
    }

    void lineStyles_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("silver");
        QTest::addColumn<QString>("number");  // printed at the left of the name; empty: none
        QTest::newRow("subject above the unit") << 2038 << "Окружающий мир" << true << false << true << false << "";
        QTest::newRow("section above the unit") << 2038 << "Человек и природа" << true << false << true << false << "";
        // Type 0 with a non-negative order number is the unit itself, not a heading.
        QTest::newRow("the unit") << 2038 << "Растения и животные родного края" << false << true << false << true << "";
        QTest::newRow("programme of linked units")
            << 2038 << "Связанные единицы программы: Программа" << true << true << false << false << "";
        QTest::newRow("unit of a programme") << 2038 << "Бережное отношение к природе родного края" << false << false
                                             << false << false << "1.1.1";
        QTest::newRow("requirement group")
            << 2038 << "Планируемые результаты. Выпускник научится" << true << false << false << false << "";
        QTest::newRow("planned result") << 2038 << "узнавать изученные объекты и явления живой и неживой природы"
                                        << false << false << false << false << "2.1.1";
        QTest::newRow("core subject")
            << 2038 << "Фундаментальное ядро. Естествознание" << false << false << false << false << "";
        QTest::newRow("core element") << 2038 << "Животные" << false << false << false << false << "1.1.2";
        QTest::newRow("subject of linked units")
            << 2026 << "Связанные единицы предмета: Окружающий мир" << false << false << false << false << "";
        QTest::newRow("unit of a subject") << 2026 << "Вещество. Вода и воздух, их свойства" << false << false << false
                                           << false << "5.1.2";
    }

    void lineStyles()
    {
        QFETCH(int, unit);
        QFETCH(QString, name);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, centred);
        QFETCH(bool, silver);
        QFETCH(QString, number);
        QVERIFY(dmKrv3Reports->PrepareDEReport(unit) > 0);
        const qw::PreparedReport& r = dmKrv3Reports->frxReport1Pages;
        const QList<const qw::PreparedItem*> line = lineItems(r, name);
        QVERIFY2(!line.isEmpty(), qPrintable(name));
        const qw::PreparedItem* item = line.last();
        QVERIFY(item->text.startsWith(name));
        QCOMPARE(r.fonts[int(item->font)].bold, bold);
        QCOMPARE(r.fonts[int(item->font)].italic, italic);
        // The names stand beside the column of numbers, from 32 mm to the right margin.
        if (centred)
            QVERIFY2(std::fabs(item->rect.center().x() - 116) < 1,
                     qPrintable(QString::number(item->rect.center().x())));
        else
            QVERIFY2(item->rect.left() < 34, qPrintable(QString::number(item->rect.left())));
        const QColor fill = fillUnder(r, item);
        QCOMPARE(fill.isValid(), silver);
        if (silver)
            QCOMPARE(fill, QColor(0xC0, 0xC0, 0xC0));
        QStringList before;
        for (const qw::PreparedItem* it : line)
            if (it != item)
                before << it->text;
        QCOMPARE(before.join(QLatin1Char(' ')), number);
        if (!number.isEmpty())
            QVERIFY(line.first()->rect.right() <= 30.01);  // right-aligned in its column
    }

    // The pages of the preview that `show` opens when every page is empty; -1 when no
    // preview opened or a page holds a line.
    static int emptyPreviewOf(const std::function<void()>& show)
    {
        int pages = -1;
        bool seen = false;
        qw::test::whenModalShown<qw::ReportPreviewDialog>(
            [&](qw::ReportPreviewDialog* dlg) {
                const qw::PreparedReport& r = dlg->preview()->report();
                pages = lines(r).isEmpty() ? r.pageCount() : -1;
                dlg->reject();
            },
            &seen);
        show();
        return seen ? pages : -1;
    }

    void unitNotInTheDatabase()
    {
        QVERIFY(dmKrv3Reports->PrepareDEReport(2191) > 0);
        // Nothing of the report before stays; the engine still gives its one empty page.
        QCOMPARE(dmKrv3Reports->PrepareDEReport(999999), 0);
        QCOMPARE(dmKrv3Reports->frxReport1Pages.pageCount(), 1);
        QVERIFY(lines(dmKrv3Reports->frxReport1Pages).isEmpty());
        QVERIFY(!dmKrv3->trnMain.active());

        // Asked for from the main window, that empty page is shown, with no message.
        QCOMPARE(emptyPreviewOf([] { dmKrv3Reports->ShowDEReport(999999, frmKrv3Main); }), 1);
        QVERIFY(m_prompts.isEmpty());
    }

    void failedReadEndsTheTransaction()
    {
        // The procedure is gone (a database that does not match the program): the error
        // goes to the caller and the transaction is not left open for the next reader.
        exec(QStringLiteral("drop procedure KRV3_GETREPDE1"));
        QVERIFY_THROWS_EXCEPTION(std::exception, dmKrv3Reports->PrepareDEReport(2191));
        QVERIFY(!dmKrv3->trnMain.active());
    }

    // ---- the main window's action ----------------------------------------------------------

    void action_data()
    {
        QTest::addColumn<int>("windowType");  // 0: the focus on the tab strip
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("unitLine");  // the unit's line in the report; empty: nothing opens
        QTest::newRow("unit in the subjects window")
            << int(wtSubjects) << QList<int>{1004, 1110, 1191, 2191}
            << "Старинные русские меры длины и массы: аршин, сажень, пуд";
        QTest::newRow("unit under a planned result")
            << int(wtVeaPlanTG) << QList<int>{1, 5101, 5114, 5225, 1004, 2191}
            << "Старинные русские меры длины и массы: аршин, сажень, пуд";
        QTest::newRow("subject") << int(wtSubjects) << QList<int>{1004} << "";
        QTest::newRow("section") << int(wtSubjects) << QList<int>{1004, 1110} << "";
        QTest::newRow("link to a unit") << int(wtSubjects) << QList<int>{1004, 1110, 2026, 2024} << "";
        QTest::newRow("folder of links to a subject")
            << int(wtSubjects) << QList<int>{1004, 1110, 2026, -int(NodeKind::DESubjectLinkFolder)} << "";
        QTest::newRow("folder of links to planned results")
            << int(wtSubjects) << QList<int>{1004, 1110, 2026, -int(NodeKind::VptgFolder)} << "";
        QTest::newRow("unit linked to a core element")
            << int(wtCoreTree) << QList<int>{3012, 3024, 3025, 3026, 2026} << "";
        QTest::newRow("planned result") << int(wtVeaPlanTG) << QList<int>{1, 5101, 5114, 5225} << "";
        QTest::newRow("no tree has the focus") << 0 << QList<int>{} << "";
    }

    void action()
    {
        QFETCH(int, windowType);
        QFETCH(QList<int>, steps);
        QFETCH(QString, unitLine);
        frmKrv3Main->resize(1000, 700);
        frmKrv3Main->show();
        QVERIFY(!frmKrv3Main->actRepDE->isEnabled());  // the window was made before the connection
        frmKrv3Main->ActionList1Update();
        QVERIFY(frmKrv3Main->actRepDE->isEnabled());
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        // The planned-results window follows the subject a subjects window announces.
        frmKrv3Main->WMSubjectChanged(1004);
        if (windowType == 0) {
            frmKrv3Main->pcViews->tabBar()->setFocus();
        } else {
            TfrKrv3Tree* f = docked(windowType);
            QVERIFY(f);
            qw::TreeNode* n = walk(f, steps);
            QVERIFY(n);
            f->vst->setFocusedNode(n);
            f->vst->setFocus();
        }

        if (unitLine.isEmpty()) {
            QVERIFY(qw::test::noDialog([] { frmKrv3Main->actRepDE->trigger(); }));
        } else {
            bool seen = false;
            QStringList shown;
            int jpegs = 0;
            qw::test::whenModalShown<qw::ReportPreviewDialog>(
                [&](qw::ReportPreviewDialog* dlg) {
                    shown = lines(dlg->preview()->report());
                    for (const auto& e : dlg->preview()->exporters())
                        jpegs += dynamic_cast<qw::JpegExporter*>(e.get()) != nullptr;
                    dlg->reject();
                },
                &seen);
            frmKrv3Main->actRepDE->trigger();
            QVERIFY(seen);
            QVERIFY2(shown.contains(unitLine), qPrintable(shown.join(QLatin1Char('\n'))));
            QCOMPARE(jpegs, 1);  // the preview offers the pictures of the pages
        }
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(!dmKrv3->trnMain.active());
    }

    void unitDeletedBehindTheTree()
    {
        frmKrv3Main->show();
        frmKrv3Main->ActionList1Update();
        frmKrv3Main->FillSystemsMenu();
        frmKrv3Main->BuildViews();
        TfrKrv3Tree* f = docked(wtSubjects);
        QVERIFY(f);
        qw::TreeNode* n = walk(f, {1004, 1110, 1191, 2191});
        QVERIFY(n);
        f->vst->setFocusedNode(n);
        f->vst->setFocus();
        exec(QStringLiteral("delete from KRV3_DE where ID = 2191"));
        QCOMPARE(emptyPreviewOf([] { frmKrv3Main->actRepDE->trigger(); }), 1);
        QVERIFY(m_prompts.isEmpty());
    }

    void jpegPictures()
    {
        QVERIFY(dmKrv3Reports->PrepareDEReport(2191) > 0);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("unit.jpg"));
        dmKrv3Reports->frxJPEGExport1->exportReport(dmKrv3Reports->frxReport1Pages, file);
        const QImage page(file);
        QVERIFY(!page.isNull());
        const double pxPerMm = dmKrv3Reports->frxJPEGExport1->dpi / 25.4;
        QVERIFY(std::abs(page.width() - qRound(210 * pxPerMm)) <= 1);
        QVERIFY(std::abs(page.height() - qRound(297 * pxPerMm)) <= 1);
        // The unit's line lies on silver up to the right margin; the sheet is white around it.
        const QList<const qw::PreparedItem*> unit = lineItems(dmKrv3Reports->frxReport1Pages, kUnit2191[3]);
        QVERIFY(!unit.isEmpty());
        const int y = qRound(unit.first()->rect.center().y() * pxPerMm);
        const QColor onLine = page.pixelColor(qRound(198 * pxPerMm), y);
        const QColor margin = page.pixelColor(qRound(205 * pxPerMm), y);
        QVERIFY2(std::abs(onLine.red() - 0xC0) < 12 && std::abs(onLine.blue() - 0xC0) < 12, qPrintable(onLine.name()));
        QVERIFY2(margin.lightness() > 245, qPrintable(margin.name()));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestKrv3Reports test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_krv3_reports.moc"

/*
 * Tests the window that links a school subject's units to the units of an exemplary subject,
 * against a fixture database. Each test starts in init(), which opens the fixture, reads the ID of
 * the school's "Русский язык" under metaprogram 2 and builds the window on it. Tests then drive
 * the two trees: frSubject on the left and frLinkedSubject on the right. They use helpers that
 * expand sections while they walk, select nodes and trigger actions, and they check the result in
 * both trees and in link rows counted straight from KRV3_MP_DELINKS. Questions are answered
 * through m_answer and checked through m_prompts, and modal pickers are handled by whenModalShown
 * callbacks registered before the action that opens them.
 */
#include "planning/Krv3PlanningInstall.h"
#include "planning/TfrKrv3MetaprogramSbjLinks.h"
#include "planning/TfrKrv3SubjectList.h"
#include "planning/TfrmKrv3MetaprogramSubjLinks.h"
#include "model/Krv3Planning.h"
#include "model/TfrmKrv3BrowseContainer.h"
#include "platform/report/ReportPreviewDialog.h"
#include "tests/model/Krv3FrameFixture.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using Mode = qw::VirtualTree::DropMode;

namespace {

// The school's Русский язык: linked to the exemplary one, "Развитие речи" left unlinked, and
// "Глагол" linked to two exemplary units (demo).
const QString kVerb = QStringLiteral("Глагол: время, лицо, число");
// These unit names are compared with the Name of T3SubjectItem records and, after a number prefix
// such as "1.3.2. ", with the texts of link rows.
const QString kAdjective = QStringLiteral("Имя прилагательное");
const QString kText = QStringLiteral("Текст. Тема и основная мысль текста");
const QString kEssay = QStringLiteral("Изложение и сочинение");

// Every section of the frame opened (units keep their links unread), then the node with
// that name and kind.
qw::TreeNode* byName(TfrKrv3MetaprogramSbjLinks* f, const QString& name, int kind = NodeKind::DE)
{
    // The walk expands each Subject or Folder node it passes before moving on, so nextNode can
    // step into the children that expansion just loaded.
    for (qw::TreeNode* n = f->vst->firstNode(); n; n = f->vst->nextNode(n)) {
        const T3SubjectItem& r = n->record<T3SubjectItem>();
        if (r.Kind == NodeKind::Subject || r.Kind == NodeKind::Folder)
            f->vst->expandNode(n);
        // The match needs both name and kind, because a section and a unit may share a name. The
        // walk returns at the first match, so only sections met before it are expanded.
        if (r.Name == name && r.Kind == kind)
            return n;
    }
    // No node of that name and kind: callers check this with QVERIFY or QVERIFY2.
    return nullptr;
}

// Names of the units the frame shows (visible and loaded), sections opened first.
QStringList visibleUnits(TfrKrv3MetaprogramSbjLinks* f)
{
    // Called only for its side effect, and the returned node is ignored. Unless some unit bears
    // that name, the walk runs to the end and expands every section it passes.
    byName(f, QStringLiteral("\x01"));
    QStringList out;
    for (qw::TreeNode* n = f->vst->firstNode(); n; n = f->vst->nextNode(n)) {
        // isNodeVisible leaves out units hidden by focus or by a filter button. The list keeps
        // tree order, which tests compare against exact lists.
        if (n->record<T3SubjectItem>().Kind == NodeKind::DE && f->vst->isNodeVisible(n))
            out << n->record<T3SubjectItem>().Name;
    }
    return out;
}

// Column-0 texts of a node's direct children, in order. Tests use it to read the numbered link
// rows under a unit.
QStringList childTexts(TfrKrv3MetaprogramSbjLinks* f, qw::TreeNode* n)
{
    QStringList out;
    for (int i = 0; i < n->childCount(); ++i)
        out << f->vst->text(n->child(i), 0);
    return out;
}

} // namespace

// The fixture is typed on the subject-list frame and its record type. Each test gets a fresh
// window w built in init(), and m_subject holds the subject's ID.
class TestMpSubjLinks : public QObject, public Krv3FrameFixture<TfrKrv3SubjectList, T3SubjectItem> {
    Q_OBJECT

    std::unique_ptr<TfrmKrv3MetaprogramSubjLinks> w;
    // Zero until init() reads the subject. It is used as the ROOTID filter in links() and passed
    // to SetSubjectID.
    int m_subject = 0;

    // Counts stored links of units with that name under the subject's tree, reading the database
    // directly. It therefore shows what was written, not what the trees display.
    int links(const QString& unitName)
    {
        return krv3test::scalar(QStringLiteral(
            "select count(*) from KRV3_MP_DELINKS k join KRV3_DE d on d.ID = k.DEID join KRV3_EDUTREE t on t.ID = d.TREEID "
            "where t.ROOTID = %1 and d.NAME = '%2'").arg(m_subject).arg(unitName));
    }

    // Focuses a unit of the left tree, as a click does.
    qw::TreeNode* focusLeft(const QString& name, int kind = NodeKind::DE)
    {
        // byName expands the left tree's sections on the way, so units inside them can be found.
        qw::TreeNode* n = byName(w->frSubject, name, kind);
        // Focus is set only when the node exists; callers check the returned pointer.
        if (n)
            w->frSubject->vst->setFocusedNode(n);
        return n;
    }

    // Makes the right tree's selection exactly the given names, after clearing what was selected
    // before.
    void selectRight(const QStringList& names)
    {
        w->frLinkedSubject->vst->clearSelection();
        for (const QString& name : names) {
            // A name is tried first as a unit and then as a section, so a section such as
            // "Развитие речи" can be put into the selection too.
            qw::TreeNode* n = byName(w->frLinkedSubject, name, NodeKind::DE);
            if (!n)
                n = byName(w->frLinkedSubject, name, NodeKind::Folder);
            QVERIFY2(n, qPrintable(name));
            w->frLinkedSubject->vst->setNodeSelected(n, true);
        }
    }

private slots:
    // Runs before every test. Each test starts from a fresh fixture and a window already loaded
    // with the school subject.
    void init()
    {
        QVERIFY(openFixture());
        m_subject = krv3test::scalar(QStringLiteral(
            "select ID from KRV3_EDUTREE where METAPROGRAMID = 2 and PARENTID is null and NAME = 'Русский язык'"));
        w = std::make_unique<TfrmKrv3MetaprogramSubjLinks>();
        w->SetSubjectID(m_subject);
    }
    // The window is released before the fixture closes.
    void cleanup()
    {
        w.reset();
        closeFixture();
    }

    // Subject 0 leaves both trees empty. Both group titles keep only their opening text and quote,
    // and the window title has no subject name.
    void noCurrentSubject()
    {
        w->SetSubjectID(0);
        QCOMPARE(w->frSubject->vst->totalCount(), 0);
        QCOMPARE(w->frLinkedSubject->vst->totalCount(), 0);
        QCOMPARE(w->GroupBox1->title(), QStringLiteral("В системе \""));
        QCOMPARE(w->GroupBox2->title(), QStringLiteral("В системе \""));
        QCOMPARE(w->windowTitle(), QStringLiteral("Предмет"));
    }

    // A system's name longer than its side of the window is shortened in its middle, the
    // quotes kept; the tip holds the caption whole.
    void longSystemNamesFit()
    {
        // A fixed size gives the group boxes a width below the length of the full system names.
        // The window is shown and exposed so that widths and font metrics are real.
        w->resize(800, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        for (QGroupBox* box : {w->GroupBox1, w->GroupBox2}) {
            const QString title = box->title();
            QVERIFY2(title.startsWith(QStringLiteral("В системе \"")) && title.endsWith(QLatin1Char('"')), qPrintable(title));
            // The shortened caption is measured with the box's own font and must fit its width.
            QVERIFY2(box->fontMetrics().horizontalAdvance(title) <= box->width(), qPrintable(title));
            // Either box may carry either system's name, so each tooltip is checked against both
            // full captions.
            QVERIFY(box->toolTip().startsWith(QStringLiteral("В системе \"Основная образовательная программа")) ||
                    box->toolTip().startsWith(QStringLiteral("В системе \"Примерная основная образовательная программа")));
            QVERIFY(box->toolTip().endsWith(QLatin1Char('"')));
        }
    }

    void opensBothSubjects()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Предмет \"Русский язык\""));
        QVERIFY(w->GroupBox1->title().startsWith(QStringLiteral("В системе \"Основная образовательная программа")));
        QVERIFY(w->GroupBox2->title().endsWith(QLatin1Char('"')));
        // 1001 is the exemplary subject the fixture links to "Русский язык". Both sides show 4
        // root nodes, and with nothing focused all 14 exemplary units are visible.
        QCOMPARE(w->linkedSubjectID(), 1001);
        QCOMPARE(w->frSubject->vst->rootNodeCount(), 4);
        QCOMPARE(w->frLinkedSubject->vst->rootNodeCount(), 4);
        QCOMPARE(visibleUnits(w->frLinkedSubject).size(), 14);
        // Links show with their full numbers under the unit.
        qw::TreeNode* verb = byName(w->frSubject, kVerb);
        // Expanding the unit reads its links. Each link shows as its number and the linked unit's
        // name, in number order.
        w->frSubject->vst->expandNode(verb);
        QCOMPARE(childTexts(w->frSubject, verb),
                 (QStringList{QStringLiteral("1.3.2. ") + kAdjective, QStringLiteral("1.3.3. ") + kVerb}));
        QCOMPARE(w->frSubject->vst->text(verb, 1), QStringLiteral("3"));
    }

    // Focusing a unit (or one of its links) leaves on the right only the units not linked
    // to it; a section changes nothing.
    void focusHidesLinkedUnits()
    {
        QVERIFY(focusLeft(kVerb));
        QStringList shown = visibleUnits(w->frLinkedSubject);
        // Focusing kVerb hides its two linked units, kVerb and kAdjective, on the right: 14 − 2 =
        // 12.
        QCOMPARE(shown.size(), 12);
        QVERIFY(!shown.contains(kVerb) && !shown.contains(kAdjective));

        // A focused section keeps the right-side filter left by the unit focused before it.
        QVERIFY(focusLeft(QStringLiteral("Морфология"), NodeKind::Folder));
        QCOMPARE(visibleUnits(w->frLinkedSubject), shown);

        qw::TreeNode* verb = byName(w->frSubject, kVerb);
        // Focusing a link row filters the right tree as its parent unit does.
        w->frSubject->vst->setFocusedNode(verb->child(0));
        QCOMPARE(visibleUnits(w->frLinkedSubject), shown);

        // kText has no links, so all 14 units are visible again.
        QVERIFY(focusLeft(kText));
        QCOMPARE(visibleUnits(w->frLinkedSubject).size(), 14);
    }

    // A unit directly in the subject is counted by the general level reader, which does not
    // count these links: focusing it still reads them.
    void unitDirectlyInSubject()
    {
        // The unit is inserted with TREEID set to the subject root itself, so it sits directly in
        // the subject and not in a section.
        krv3test::exec(QStringLiteral("insert into KRV3_DE (ID, TREEID, NUM, NAME, EDULEVELID) values "
                                      "(99001, %1, 9, 'Повторение', 1)").arg(m_subject));
        krv3test::exec(QStringLiteral("insert into KRV3_MP_DELINKS (DEID, BASEDEID) values (99001, 2001)"));
        // SetSubjectID reloads both trees, so the inserted rows appear.
        w->SetSubjectID(m_subject);
        qw::TreeNode* unit = focusLeft(QStringLiteral("Повторение"));
        QVERIFY(unit);
        // Focusing the unit loaded its single link row, and 14 − 1 = 13 units stay visible on the
        // right.
        QCOMPARE(unit->childCount(), 1);
        QCOMPARE(visibleUnits(w->frLinkedSubject).size(), 13);
    }

    void dropAddsLinks()
    {
        qw::TreeNode* text = focusLeft(kText);
        QVERIFY(text);
        // The selection holds two units and one section; the section is reached through
        // selectRight's fallback to Folder nodes.
        selectRight({kText, kEssay, QStringLiteral("Развитие речи")});
        qw::VirtualTree* left = w->frSubject->vst;

        // Refused on a section, beside a unit and from the left tree itself.
        QVERIFY(!left->dropFrom(w->frLinkedSubject->vst, byName(w->frSubject, QStringLiteral("Морфология"), NodeKind::Folder), Mode::OnNode));
        QVERIFY(!left->dropFrom(w->frLinkedSubject->vst, text, Mode::Below));
        QVERIFY(!left->dropFrom(left, text, Mode::OnNode));
        // None of the refused drops wrote a link.
        QCOMPARE(links(kText), 0);
        // Only units may be dragged from the right.
        QVERIFY(w->LinkedDragAllowed(byName(w->frLinkedSubject, kText)));
        QVERIFY(!w->LinkedDragAllowed(byName(w->frLinkedSubject, QStringLiteral("Морфология"), NodeKind::Folder)));

        // On a unit: every selected visible unit is linked and hidden on the right; the
        // section selected with them is not sent.
        qw::TreeNode* essay = byName(w->frSubject, kEssay);
        // The drop goes onto kEssay although kText had focus. Focus moves to the unit that
        // received the links.
        QVERIFY(left->dropFrom(w->frLinkedSubject->vst, essay, Mode::OnNode));
        QCOMPARE(left->focusedNode(), essay);
        // Two links are added, to the kText and kEssay units on the right. No question is asked.
        QCOMPARE(links(kEssay), 2);
        QVERIFY(m_prompts.isEmpty());
        // The target is expanded after the drop, with its new links numbered 1.4.1 and 1.4.2.
        QVERIFY(left->isNodeExpanded(essay));
        QCOMPARE(childTexts(w->frSubject, essay),
                 (QStringList{QStringLiteral("1.4.1. ") + kText, QStringLiteral("1.4.2. ") + kEssay}));
        QVERIFY(!visibleUnits(w->frLinkedSubject).contains(kText));
        QVERIFY(!visibleUnits(w->frLinkedSubject).contains(kEssay));
        // The dropped units leave the right tree's selection.
        QVERIFY(w->frLinkedSubject->vst->selectedNodes().isEmpty());
    }

    // A link the database refuses is reported with its text; the unit stays on the right.
    void failedAddIsShown()
    {
        focusLeft(kText);
        selectRight({kEssay});
        // The row is deleted after both trees were loaded, so the window still offers a unit the
        // database no longer holds when the link is added.
        krv3test::exec(QStringLiteral("delete from KRV3_DE where ID = 2012"));
        w->actAddLink->trigger();
        verifyOneError();
        // The failed add leaves kText with no links and keeps the unit visible on the right.
        QCOMPARE(links(kText), 0);
        QVERIFY(visibleUnits(w->frLinkedSubject).contains(kEssay));
    }

    void deleteLinks()
    {
        qw::TreeNode* verb = focusLeft(kVerb);
        w->frSubject->vst->expandNode(verb);
        // Only the second link stays selected; the unit itself is deselected, so it does not take
        // all its links with it.
        w->frSubject->vst->setNodeSelected(verb->child(1), true);
        w->frSubject->vst->setNodeSelected(verb, false);
        w->actDeleteLink->trigger();
        QVERIFY(m_prompts.isEmpty()); // no confirmation
        // kVerb drops from 2 links to 1, and the remaining row is its link to kAdjective.
        QCOMPARE(links(kVerb), 1);
        QCOMPARE(childTexts(w->frSubject, verb), QStringList{QStringLiteral("1.3.2. ") + kAdjective});
    }

    void deleteAllLinks_data()
    {
        QTest::addColumn<bool>("withUnit");
        QTest::newRow("a unit selected") << true;
        QTest::newRow("only a section selected") << false;
    }
    // The two rows decide whether a unit or only a section has focus when every link is deleted.
    void deleteAllLinks()
    {
        QFETCH(bool, withUnit);
        if (withUnit)
            focusLeft(kVerb);
        else
            focusLeft(QStringLiteral("Морфология"), NodeKind::Folder);
        // Deleting every link asks no question in either row.
        w->actDeleteAllLinks->trigger();
        QVERIFY(m_prompts.isEmpty());
        // With only a section focused, kVerb keeps its 2 links; kAdjective's single link stays in
        // both rows.
        QCOMPARE(links(kVerb), withUnit ? 0 : 2);
        QCOMPARE(links(kAdjective), 1);
        if (withUnit) {
            // The cleared unit shows no link rows, and with no links to hide all 14 units return
            // on the right.
            QCOMPARE(byName(w->frSubject, kVerb)->childCount(), 0);
            QCOMPARE(visibleUnits(w->frLinkedSubject).size(), 14);
        }
    }

    void relink()
    {
        // "No" at the warning leaves kVerb's two links in place.
        m_answer = QMessageBox::No;
        w->actRelink->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Запрос"));
        QCOMPARE(m_prompts[0].text, QStringLiteral("Все связи, установленные вручную, будут утеряны! Продолжить?"));
        QCOMPARE(links(kVerb), 2);

        m_answer = QMessageBox::Yes;
        // After "Yes", links are made again by matching names. kVerb keeps 1 link and kText,
        // unlinked before, gets 1.
        w->actRelink->trigger();
        // Links by name only: the hand-made one goes, the unlinked units get theirs.
        QCOMPARE(links(kVerb), 1);
        QCOMPARE(links(kText), 1);
        QCOMPARE(w->frSubject->vst->rootNodeCount(), 4);
    }

    void chooseExemplarySubject()
    {
        // Asked first, since the subject is linked; "No" changes nothing.
        m_answer = QMessageBox::No;
        w->actLinkSubject->trigger();
        QCOMPARE(m_prompts.size(), 1);
        QCOMPARE(m_prompts[0].caption, QStringLiteral("Предупреждение"));
        QCOMPARE(m_prompts[0].icon, QMessageBox::Warning);
        QCOMPARE(m_prompts[0].text,
                 QStringLiteral("Планируемые результаты и все сопутствующие связи будут заменены!\rПродолжить?"));

        // The callback is registered before the trigger and runs once the picker is shown modally;
        // `shown` records that it ran.
        m_answer = QMessageBox::Yes;
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>(
            [](TfrmKrv3BrowseContainer* dlg) {
                auto* list = qobject_cast<TfrKrv3SubjectList*>(dlg->Frame);
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Выбор предмета из примерной программы"));
                // The linked subject is offered first.
                QCOMPARE(list->SelectedID(), 1001);
                // A different exemplary subject is chosen, and OK confirms it.
                list->SelectSubject(1004);
                dlg->btnOk->click();
            },
            &shown);
        w->actLinkSubject->trigger();
        QVERIFY(shown);
        // The new link is stored in KRV3_MP_SBJLINKS. The unit links made against the old subject
        // are gone, so kVerb has 0.
        QCOMPARE(w->linkedSubjectID(), 1004);
        QCOMPARE(krv3test::scalar(QStringLiteral("select BASESUBJECTID from KRV3_MP_SBJLINKS where SUBJECTID = %1").arg(m_subject)), 1004);
        QCOMPARE(links(kVerb), 0);
        // The right tree is reloaded with subject 1004's content.
        QCOMPARE(w->frLinkedSubject->vst->text(w->frLinkedSubject->vst->rootNode(0), 0).isEmpty(), false);
        QVERIFY(byName(w->frLinkedSubject, QStringLiteral("Сравнение и упорядочение чисел")));
    }

    // Looking and declining write nothing: the window opened and closed, "Нет" at either
    // question, "Отмена" in the picker; the window opened again reads what is stored.
    void decliningWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("opened, closed") << "";
        QTest::newRow("re-link, Нет") << "relink";
        QTest::newRow("exemplary subject, Нет") << "choose";
        QTest::newRow("exemplary subject, Отмена in the picker") << "pick";
    }

    void decliningWritesNothing()
    {
        QFETCH(QString, how);
        // The snapshot covers the whole database before any of the window's reads.
        const qw::test::DbSnapshot before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
        // A new window replaces the one from init(), and the replaced window is destroyed.
        w = std::make_unique<TfrmKrv3MetaprogramSubjLinks>();
        w->SetSubjectID(m_subject);
        // Opening every section and focusing a unit load data, and none of these reads may write.
        visibleUnits(w->frSubject);
        visibleUnits(w->frLinkedSubject);
        focusLeft(kVerb);
        // "No" answers whichever question the row's action asks.
        m_answer = QMessageBox::No;
        if (how == QLatin1String("relink"))
            w->actRelink->trigger();
        if (how == QLatin1String("choose"))
            w->actLinkSubject->trigger();
        if (how == QLatin1String("pick")) {
            // "Yes" passes the warning so that the picker opens, and the picker is then rejected.
            m_answer = QMessageBox::Yes;
            bool shown = false;
            qw::test::whenModalShown<TfrmKrv3BrowseContainer>([](TfrmKrv3BrowseContainer* d) { d->reject(); },
                                                               &shown);
            w->actLinkSubject->trigger();
            QVERIFY(shown);
        }
        // The click is queued before exec(), so it runs inside the modal loop and closes the
        // window.
        QTimer::singleShot(0, w.get(), [this] { w->btnClose->click(); });
        w->exec();
        // The plain open-and-close row asks nothing; each other row asks exactly one question.
        QCOMPARE(m_prompts.size(), how.isEmpty() ? 0 : 1);
        const qw::test::DbDiff d = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before);
        QVERIFY2(d.isEmpty(), qPrintable(d.text()));
        // Reopening on the subject reads the stored links: still 2 for kVerb, and the reload
        // itself writes nothing.
        w->SetSubjectID(m_subject);
        QCOMPARE(links(kVerb), 2);
        QVERIFY(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).diff(before).isEmpty());
    }

    void unlinkedSubjectIsNotAsked()
    {
        // Without the subject-link row the window shows no linked subject (-1) and an empty right
        // tree.
        krv3test::exec(QStringLiteral("delete from KRV3_MP_SBJLINKS where SUBJECTID = %1").arg(m_subject));
        w->SetSubjectID(m_subject);
        QCOMPARE(w->linkedSubjectID(), -1);
        QCOMPARE(w->frLinkedSubject->vst->totalCount(), 0);
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3BrowseContainer>([](TfrmKrv3BrowseContainer* dlg) { dlg->reject(); }, &shown);
        // With nothing to lose, the picker opens without the warning. Cancelling it keeps the
        // subject unlinked.
        w->actLinkSubject->trigger();
        QVERIFY(shown);
        QVERIFY(m_prompts.isEmpty());
        QCOMPARE(w->linkedSubjectID(), -1);
    }

    void filters()
    {
        // Each filtered print action stays disabled until its side's filter button is checked.
        QVERIFY(!w->actPrintSubjectFiltered->isEnabled());
        QVERIFY(!w->actPrintLinkedSubjectFiltered->isEnabled());

        w->tbSubjectFiltered->click();
        QVERIFY(w->tbSubjectFiltered->isChecked());
        QVERIFY(w->actPrintSubjectFiltered->isEnabled());
        QVERIFY(!w->actPrintLinkedSubjectFiltered->isEnabled());
        // The filter leaves only units without links; on the left, only kText and kEssay have
        // none.
        QCOMPARE(visibleUnits(w->frSubject), (QStringList{kText, kEssay}));

        w->tbLinkedSubjectFiltered->click();
        QVERIFY(w->actPrintLinkedSubjectFiltered->isEnabled());
        // The exemplary subject also has two local units that nothing is linked to.
        QCOMPARE(visibleUnits(w->frLinkedSubject),
                 (QStringList{QStringLiteral("Словарь родного края: названия улиц и рек"),
                              QStringLiteral("Звуки в говоре местных жителей"), kText, kEssay}));

        w->tbSubjectFiltered->click();
        QVERIFY(!w->tbSubjectFiltered->isChecked());
        QVERIFY(!w->actPrintSubjectFiltered->isEnabled());
        // Unchecking the left filter shows all 12 left units again.
        QCOMPARE(visibleUnits(w->frSubject).size(), 12);
    }

    void prints_data()
    {
        QTest::addColumn<bool>("linkedSide");
        QTest::newRow("the system's subject") << false;
        QTest::newRow("the exemplary subject") << true;
    }
    void prints()
    {
        QFETCH(bool, linkedSide);
        (linkedSide ? w->tbLinkedSubjectFiltered : w->tbSubjectFiltered)->click();
        bool shown = false;
        qw::test::whenModalShown<qw::ReportPreviewDialog>([](qw::ReportPreviewDialog* dlg) { dlg->reject(); },
                                                          &shown);
        (linkedSide ? w->actPrintLinkedSubjectFiltered : w->actPrintSubjectFiltered)->trigger();
        QVERIFY(shown);
        // The report pages stay readable after the preview is rejected.
        QCOMPARE(w->frxReport1Pages.pageCount(), 1);
        const QString page = w->frxReport1Pages.pageText(0);
        for (const QString& part : {QStringLiteral("Номер"), QStringLiteral("Название"),
                                    QStringLiteral("Уровень включения"), QStringLiteral("1.4.1"), kText,
                                    QStringLiteral("1.4.2"), kEssay})
            QVERIFY2(page.contains(part), qPrintable(part + QStringLiteral(" in ") + page));
        QVERIFY(!page.contains(kVerb));
        // Units are printed in number order, 1.4.1 before 1.4.2.
        QVERIFY(page.indexOf(kText) < page.indexOf(kEssay));
        QVERIFY(w->frxReport1Pages.pages[0].landscape());
    }

    // The main window's command opens the window on its current subject.
    void mainWindowCommand()
    {
        // The window from init() is released before the main-window command opens its own.
        w.reset();
        InstallKrv3Planning();
        QVERIFY(Krv3Planning::HasCommand(QStringLiteral("actMetaprogramSubjLink")));
        bool shown = false;
        qw::test::whenModalShown<TfrmKrv3MetaprogramSubjLinks>(
            [&](TfrmKrv3MetaprogramSubjLinks* dlg) {
                // The command's window opens with the bare title "Предмет".
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Предмет"));
                dlg->btnClose->click();
            },
            &shown);
        QVERIFY(Krv3Planning::Run(QStringLiteral("actMetaprogramSubjLink"), *frmKrv3Main));
        QVERIFY(shown);
        // The installed commands are reset after the run.
        Krv3Planning::Reset();
    }
};

// QTEST_MAIN creates the application object that the widget tests need before running the slots.
QTEST_MAIN(TestMpSubjLinks)
#include "tst_mpsubjlinks.moc"

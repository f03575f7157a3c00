// The dialogs of stored learning actions, their targets and results of mastering while
// another workstation works on the same model file (a second connection): each opens on
// the row as stored now, writes only what was changed in it, asks when both workstations
// changed the same value, and says an item deleted elsewhere and drops it from the tree.
#include "model/Krv3Frames.h"
#include "model/Krv3Startup.h"
#include "model/TdmKrv3.h"
#include "model/TfrKrv3CoreResTree.h"
#include "model/TfrKrv3VEACoreTree.h"
#include "model/TfrKrv3VEATargets.h"
#include "model/TfrmKrv3Main.h"
#include "model/TfrmKrv3SRProperties.h"
#include "model/TfrmKrv3VTGProperties.h"
#include "model/TfrmKrv3VeaProperties.h"
#include "platform/ui/Messages.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/model/Krv3TreeWalk.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/RecordPrompts.h"
#include "tests/support/TestDb.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// One of the dialogs: the item it edits in the demo model, how it is read back, and what
// this workstation (B) types into it.
struct StoredDialog {
    QString table;
    int id = 0;
    QString kind;          // as the messages name it
    QString otherChange;   // B's change of another column than the name, as the snapshot shows it
};

StoredDialog dialogOf(const QString& which)
{
    if (which == QLatin1String("action"))
        return {QStringLiteral("KRV3_VEA"), 4001, QStringLiteral("УУД"),
                QStringLiteral("KRV3_VEA 4001 METHODS: 'Беседы, ролевые игры, портфолио достижений' => 'Методы (B)'")};
    if (which == QLatin1String("target"))
        return {QStringLiteral("KRV3_VTG"), 4506, QStringLiteral("цель УУД"), QStringLiteral("KRV3_VTG 4506 NUM: 2 => 7")};
    return {QStringLiteral("KRV3_STUDYRES"), 6003, QStringLiteral("результат освоения"),
            QStringLiteral("KRV3_STUDYRES 6003 SPHEREID: 1 => 3")};
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

class TestKrv3StoredEdits : public QObject {
    Q_OBJECT

    std::unique_ptr<qw::test::TestDb> m_file;
    std::unique_ptr<TfrKrv3Tree> m_frame;
    QList<qw::Prompt> m_prompts;
    int m_answer = QMessageBox::Yes;

    // The frame of the dialog's tree, the item focused; null (the test failed) when it is not
    // found.
    qw::TreeNode* focusItem(const QString& which)
    {
        qw::TreeNode* n = nullptr;
        if (which == QLatin1String("action")) {
            auto* f = new TfrKrv3VEACoreTree;
            m_frame.reset(f);
            f->Initialize();
            f->SetMetaprogramID(1);
            n = krv3test::walk<T3VeaItem>(f, {1, 4001}, false);
        } else if (which == QLatin1String("target")) {
            auto* f = new TfrKrv3VEATargets;
            m_frame.reset(f);
            f->Initialize();
            f->SetEduStageID(1);
            f->MetaprogramID = 1;
            n = krv3test::walk<T3VEATargetItem>(f, {1, 4501, 4506}, false);
        } else {
            auto* f = new TfrKrv3CoreResTree;
            m_frame.reset(f);
            f->Initialize();
            ApplyDockedFrameSettings(f, wtCoreResTree, 1);
            n = krv3test::walk<T3StudyResItem>(f, {1, 6003}, false);
        }
        if (n)
            m_frame->vst->setFocusedNode(n);
        return n;
    }

    // Whether the tree still shows the item below Parent.
    bool shown(qw::TreeNode* Parent, const QString& which, int id)
    {
        for (int i = 0; i < Parent->childCount(); ++i) {
            qw::TreeNode* c = Parent->child(i);
            const int cid = which == QLatin1String("action")   ? c->record<T3VeaItem>().ID
                            : which == QLatin1String("target") ? c->record<T3VEATargetItem>().ID
                                                               : c->record<T3StudyResItem>().ID;
            if (cid == id)
                return true;
        }
        return false;
    }

    // Answers the dialog of `which` when it shows: Act sees its name box, then types and
    // closes it (B's other column changed when `other` is set).
    void answerDialog(const QString& which, const std::function<void(QPlainTextEdit*)>& act, bool other,
                      bool* seen)
    {
        if (which == QLatin1String("action"))
            qw::test::whenModalShown<TfrmKrv3VeaProperties>(
                [=](TfrmKrv3VeaProperties* d) {
                    act(d->memName);
                    if (other)
                        d->memMethods->setPlainText(QStringLiteral("Методы (B)"));
                    d->btnOk->click();
                },
                seen);
        else if (which == QLatin1String("target"))
            qw::test::whenModalShown<TfrmKrv3VTGProperties>(
                [=](TfrmKrv3VTGProperties* d) {
                    act(d->memName);
                    if (other)
                        d->seNum->setValue(7);
                    d->btnOk->click();
                },
                seen);
        else
            qw::test::whenModalShown<TfrmKrv3SRProperties>(
                [=](TfrmKrv3SRProperties* d) {
                    act(d->memName);
                    if (other)
                        TdmKrv3::SelectComboID(d->cbSphere, 3);
                    d->btnOk->click();
                },
                seen);
    }

    QString storedName(const StoredDialog& d)
    {
        return qw::test::scalarAsOtherWorkstation(
                   m_file->path(), QStringLiteral("select name from %1 where id = %2").arg(d.table).arg(d.id))
            .toString();
    }

private slots:
    void init()
    {
        m_answer = QMessageBox::Yes;
        qw::test::recordPrompts(m_prompts, &m_answer);
        CreateKrv3Forms();
        m_file = krv3test::connectDemoModel();
        QVERIFY2(m_file->ok(), qPrintable(m_file->error()));
    }

    void cleanup()
    {
        m_frame.reset();
        delete frmKrv3Main;
        m_file.reset();
        qw::Messages::setPromptHandler({});
    }

    // Another workstation (A) renames the item while this tree (B) shows what it read
    // earlier; B changes another value, and perhaps the name too.
    void editedAtTwoWorkstations_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("whileOpen");  // A writes while B's dialog is open, else before
        QTest::addColumn<QString>("typedName"); // empty: B leaves the name
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("nameReplaced");
        for (const char* which : {"action", "target", "result"}) {
            QTest::addRow("%s: A renamed before B opened", which)
                << which << false << QString() << int(QMessageBox::Yes) << false << false;
            QTest::addRow("%s: A renamed while B's dialog was open", which)
                << which << true << QString() << int(QMessageBox::Yes) << false << false;
            QTest::addRow("%s: both renamed, B replaces", which)
                << which << true << QStringLiteral("Название (B)") << int(QMessageBox::Yes) << true << true;
            QTest::addRow("%s: both renamed, B declines", which)
                << which << true << QStringLiteral("Название (B)") << int(QMessageBox::No) << true << false;
        }
    }

    void editedAtTwoWorkstations()
    {
        QFETCH(QString, which);
        QFETCH(bool, whileOpen);
        QFETCH(QString, typedName);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, nameReplaced);
        const StoredDialog item = dialogOf(which);
        qw::TreeNode* n = focusItem(which);
        QVERIFY(n);
        const QString rename =
            QStringLiteral("update %1 set name = 'Название (A)' where id = %2").arg(item.table).arg(item.id);
        std::optional<qw::test::DbSnapshot> before;
        if (!whileOpen) {
            qw::test::execAsOtherWorkstation(m_file->path(), rename);
            before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
        }
        QString shownName;
        bool seen = false;
        answerDialog(
            which,
            [&](QPlainTextEdit* name) {
                shownName = name->toPlainText();
                if (whileOpen) {
                    qw::test::execAsOtherWorkstation(m_file->path(), rename);
                    before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                }
                if (!typedName.isEmpty())
                    name->setPlainText(typedName);
            },
            true, &seen);
        m_answer = answer;
        const QString openedOn = storedName(item);
        m_frame->DoEditAction(0);
        QVERIFY(seen);
        // The dialog showed the item as stored when it opened.
        QCOMPARE(shownName, openedOn);
        QCOMPARE(m_prompts.size(), asked ? 1 : 0);
        if (asked) {
            const QString text = m_prompts[0].text;
            for (const QString& part : {item.kind + QStringLiteral(" «Название (B)»"), QStringLiteral("«Название (A)»"),
                                        QStringLiteral("формулировка")})
                QVERIFY2(text.contains(part), qPrintable(text));
        }
        QStringList changes{item.otherChange};
        if (nameReplaced)
            changes << QStringLiteral("%1 %2 NAME: 'Название (A)' => 'Название (B)'").arg(item.table).arg(item.id);
        QVERIFY(before);
        QCOMPARE(sorted(qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams()).changes(*before)),
                 sorted(changes));
        // The tree shows the item as stored.
        QCOMPARE(m_frame->vst->focusedNode(), n);
        QVERIFY2(m_frame->vst->text(n, 0).endsWith(storedName(item)), qPrintable(m_frame->vst->text(n, 0)));
    }

    // The item deleted at another workstation: before its dialog opens, the dialog does not
    // open; while it is open, nothing is written back, whether something was changed in it
    // or it is closed with OK as it opened. Either way the user is told once and the item
    // leaves the tree.
    void deletedElsewhere_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("whileOpen");
        QTest::addColumn<bool>("typed");
        for (const char* which : {"action", "target", "result"}) {
            QTest::addRow("%s, before the dialog", which) << which << false << true;
            QTest::addRow("%s, while the dialog is open", which) << which << true << true;
            QTest::addRow("%s, while the dialog is open, nothing changed", which) << which << true << false;
        }
    }

    void deletedElsewhere()
    {
        QFETCH(QString, which);
        QFETCH(bool, whileOpen);
        QFETCH(bool, typed);
        const StoredDialog item = dialogOf(which);
        qw::TreeNode* n = focusItem(which);
        QVERIFY(n);
        qw::TreeNode* parent = n->parent();
        const QString name = storedName(item);
        const QString del = QStringLiteral("delete from %1 where id = %2").arg(item.table).arg(item.id);
        std::optional<qw::test::DbSnapshot> before;
        if (!whileOpen) {
            qw::test::execAsOtherWorkstation(m_file->path(), del);
            before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
        }
        bool seen = false;
        answerDialog(
            which,
            [&](QPlainTextEdit* memo) {
                qw::test::execAsOtherWorkstation(m_file->path(), del);
                before = qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams());
                if (typed)
                    memo->setPlainText(QStringLiteral("Изменено здесь"));
            },
            false, &seen);
        m_frame->DoEditAction(0);
        if (!whileOpen) {
            qw::test::dropUnusedAnswer();  // nothing was shown
        }
        QCOMPARE(seen, whileOpen);
        QVERIFY(before);
        QCOMPARE(qw::test::DbSnapshot::take(m_file->path(), qw::test::embeddedParams()).changes(*before),
                 QStringList());
        QCOMPARE(m_prompts.size(), 1);
        const QString named = QStringLiteral("%1 «%2»").arg(item.kind, name);
        QVERIFY2(m_prompts[0].text.contains(QStringLiteral("удалено")) && m_prompts[0].text.contains(named),
                 qPrintable(m_prompts[0].text));
        QVERIFY(!shown(parent, which, item.id));
    }
};

QTEST_MAIN(TestKrv3StoredEdits)
#include "tst_krv3_storededits.moc"

#pragma once

#include "model/TdmKrv3.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/RecordPrompts.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>

#include <functional>

// A plan editor whose plan another workstation (A) deletes while this one (B) has it open
// with changes.
namespace plantest {

// A deletes (DeleteElsewhere), `Before` takes the state A left, and B saves by Save or, when
// Closing, by "Да" to the question that Close asks. An editor still open after that saves
// once more and is let go without saving. Returns whether it was still open.
inline bool SaveDeletedPlan(QDialog* Editor, QAction* Save, QAbstractButton* Close, bool Closing,
                            const std::function<void()>& DeleteElsewhere, qw::test::DbSnapshot& Before,
                            QList<qw::Prompt>& Prompts, int& Answer)
{
    DeleteElsewhere();
    Before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
    Prompts.clear();
    Answer = QMessageBox::Yes;
    if (Closing)
        Close->click();
    else
        Save->trigger();
    const bool open = Editor->isVisible();
    if (open)
        Save->trigger();
    Answer = QMessageBox::No;
    return open;
}

// One message says that Item was deleted elsewhere, among Total messages in all.
inline void VerifyDeletedToldOnce(const QList<qw::Prompt>& Prompts, const QString& Item, int Total)
{
    QStringList told;
    for (const qw::Prompt& p : Prompts)
        if (p.text.contains(QStringLiteral("удалено")))
            told << p.text;
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].contains(Item), qPrintable(told[0]));
    QCOMPARE(Prompts.size(), Total);
}

} // namespace plantest

#pragma once

#include "model/TdmKrv3.h"
#include "platform/ui/Messages.h"
#include "tests/support/AnswerDialog.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/TestDb.h"

#include <QCoreApplication>
#include <QDialog>
#include <QtTest>

#include <functional>
#include <optional>

namespace krv3test {

// An item of a tree deleted by another workstation (Del, on the model file at Path) before
// its dialog opens or, WhileOpen, while the dialog is open. Arm(answer, &shown) sets up the
// answer to the item's dialog, which types into it and hands it to answer, which deletes
// the item and presses OK; Edit opens the dialog. Then the dialog has shown only when
// WhileOpen, nothing was written, and one message says the item (Named) was deleted.
inline void verifyDeletedElsewhere(const QString& Path, const QString& Del, bool WhileOpen, const QString& Named,
                                   const QList<qw::Prompt>& Prompts,
                                   const std::function<void(const std::function<void(QDialog*)>&, bool*)>& Arm,
                                   const std::function<void()>& Edit)
{
    std::optional<qw::test::DbSnapshot> before;
    if (!WhileOpen) {
        qw::test::execAsOtherWorkstation(Path, Del);
        before = qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
    }
    bool shown = false;
    Arm(
        [&](QDialog* d) {
            qw::test::execAsOtherWorkstation(Path, Del);
            before = qw::test::DbSnapshot::take(Path, qw::test::embeddedParams());
            d->accept();
        },
        &shown);
    Edit();
    if (!WhileOpen) {
        qw::test::dropUnusedAnswer();  // nothing was shown
    }
    QCOMPARE(shown, WhileOpen);
    QVERIFY(before);
    QCOMPARE(qw::test::DbSnapshot::take(dmKrv3->IBDatabase1).changes(*before), QStringList());
    QCOMPARE(Prompts.size(), 1);
    QVERIFY2(Prompts[0].text.contains(QStringLiteral("удалено")) && Prompts[0].text.contains(Named),
             qPrintable(Prompts[0].text));
}

} // namespace krv3test

#pragma once

#include "platform/ui/Messages.h"

#include <QList>
#include <QMessageBox>
#include <QtTest>

namespace qw::test {

// Every message box the code under test shows goes into `into` instead of the screen and
// is answered with what `answer` holds at that moment (OK without one). Both must outlive
// the handler: tests clear it in their cleanup.
inline void recordPrompts(QList<qw::Prompt>& into, const int* answer = nullptr)
{
    into.clear();
    qw::Messages::setPromptHandler([&into, answer](const qw::Prompt& p) {
        into << p;
        return answer ? *answer : int(QMessageBox::Ok);
    });
}

// The one message of a refused write: "Текст ошибки: " and the database's text (holding
// part, when given) under "Ошибка".
inline void verifyOneError(const QList<qw::Prompt>& prompts, const QString& part = QString())
{
    QCOMPARE(prompts.size(), 1);
    QCOMPARE(prompts[0].caption, QStringLiteral("Ошибка"));
    QVERIFY2(prompts[0].text.startsWith(QStringLiteral("Текст ошибки: ")) && prompts[0].text.size() > 14,
             qPrintable(prompts[0].text));
    QVERIFY2(prompts[0].text.contains(part), qPrintable(prompts[0].text));
}

// No message when `parts` is empty; else one message holding every one of `parts`.
inline void verifyToldOnce(const QList<qw::Prompt>& prompts, const QStringList& parts)
{
    QCOMPARE(prompts.size(), parts.isEmpty() ? 0 : 1);
    for (const QString& part : parts)
        QVERIFY2(prompts[0].text.contains(part), qPrintable(prompts[0].text));
}

} // namespace qw::test

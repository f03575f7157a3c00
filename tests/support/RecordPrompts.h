#pragma once

#include "platform/ui/Messages.h"

#include <QList>
#include <QMessageBox>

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

} // namespace qw::test

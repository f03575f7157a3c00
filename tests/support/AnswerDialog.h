#pragma once

#include <QApplication>
#include <QDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

namespace qw::test {

// Answers a modal dialog once it shows, as a user would; the watcher gives up after a
// while and dies with the dialog.
inline void answerWhenShown(QDialog* dlg, const std::function<void()>& answer, bool* shown, int triesLeft = 300)
{
    QTimer::singleShot(10, dlg, [=] {
        if (!dlg->isVisible()) {
            if (triesLeft > 0)
                answerWhenShown(dlg, answer, shown, triesLeft - 1);
            return;
        }
        *shown = true;
        answer();
    });
}

// Runs answer on the modal dialog of type T that the action started next shows. Any other
// dialog is rejected; when none of type T shows, the flag stays false, or, without a flag,
// the test fails. Only the latest call answers: one whose action showed nothing must not
// answer a dialog of a later action with the state of its own (by then gone) test.
inline int& modalAnswerTicket()
{
    static int latest = 0;  // one counter for every kind of answer
    return latest;
}

// After an action that showed no dialog: its pending answer runs now, finds nothing, and
// can no longer answer a dialog of a later action.
inline void dropUnusedAnswer()
{
    QCoreApplication::processEvents();
    ++modalAnswerTicket();
}

template <typename T, typename F>
void whenModalShown(F answer, bool* shown = nullptr)
{
    const int ticket = ++modalAnswerTicket();
    QTimer::singleShot(0, qApp, [answer, shown, ticket] {
        if (ticket != modalAnswerTicket())
            return;
        QWidget* w = QApplication::activeModalWidget();
        if (auto* dlg = qobject_cast<T*>(w)) {
            if (shown)
                *shown = true;
            answer(dlg);
            return;
        }
        if (auto* other = qobject_cast<QDialog*>(w))
            other->reject();
        if (!shown)
            QTest::qFail("the expected dialog did not show", __FILE__, __LINE__);
    });
}

// Rejects, when the guard goes, a dialog that a failed check left open, so that the test
// goes on to report the failure instead of waiting on the dialog.
inline auto closeOnExit(QDialog* d)
{
    return qScopeGuard([d] {
        if (d->isVisible())
            d->reject();
    });
}

// Runs an action; true when it showed no modal dialog (one that shows is rejected).
inline bool noDialog(const std::function<void()>& action)
{
    bool shown = false;
    const int ticket = ++modalAnswerTicket();
    QTimer::singleShot(0, qApp, [&shown, ticket] {
        if (ticket != modalAnswerTicket())
            return;
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            d->reject();
        }
    });
    action();
    // The check runs now when the action showed nothing, so it cannot outlive this call.
    dropUnusedAnswer();
    return !shown;
}

// Answers each showing of a modal dialog of type T while the returned timer lives, also a
// dialog that an answer left open (it refused what was typed): the answer gets the dialog
// and how many times it answered before. Every answer must close the dialog or leave
// something for the next one to check.
template <typename T, typename F>
std::unique_ptr<QTimer> answerEachShow(F answer)
{
    auto timer = std::make_unique<QTimer>();
    auto count = std::make_shared<int>(0);
    QObject::connect(timer.get(), &QTimer::timeout, [answer, count] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()); d && d->isVisible())
            answer(d, (*count)++);
    });
    timer->start(10);
    return timer;
}

} // namespace qw::test

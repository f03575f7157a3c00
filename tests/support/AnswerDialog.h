#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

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

} // namespace qw::test

#pragma once

#include <QEvent>
#include <QObject>

namespace qw::test {

// Counts the times the widgets it is installed on are shown (a window shown and closed
// again while an action runs leaves no other trace).
class ShowCounter : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace qw::test

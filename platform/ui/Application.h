#pragma once

#include "platform/ui/QtRussianTexts.h"

#include <QApplication>
#include <QString>

namespace qw {

// The application object of every program: Russian Qt texts and numbers, windows that open
// within the screen, and one error box for an exception that escapes an event handler,
// after which the program goes on. It sets
// up the embedded engine before anything attaches, ends the event loop on SIGTERM, SIGINT
// and SIGHUP, and shuts the engine down when it goes, after the program's windows and
// data modules have closed their databases.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv, const QString &name);
    ~Application() override;

    // Runs the event loop; returns 0 at once when a signal asked the program to end
    // before the loop ran (during a modal start-up step).
    static int exec();

    // Numbers and dates as a Russian user reads them: the system's settings, Russian ones
    // when the system has none (the "C" locale); numbers without group separators, as the
    // programs print them ("%f", "%.2f").
    static void setUpLocale();

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the error box for an exception caught outside the event loop.
    static void showException(const std::exception &e);

private:
    void report(const QString &message);

    QtRussianTexts m_qtTexts;
    bool m_reporting = false;
};

} // namespace qw

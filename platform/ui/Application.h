#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

namespace qw {

// The application object of every program: Russian Qt texts, and one error box for an
// exception that escapes an event handler, after which the program goes on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv, const QString &name);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the error box for an exception caught outside the event loop.
    static void showException(const std::exception &e);

private:
    void report(const QString &message);

    QTranslator m_qtTranslator;
    bool m_reporting = false;
};

} // namespace qw

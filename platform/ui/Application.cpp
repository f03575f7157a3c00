#include "platform/ui/Application.h"

#include "platform/db/DbRefusal.h"
#include "platform/db/Engine.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScreenFit.h"

#include <QLocale>

#include <exception>

namespace qw {

Application::Application(int &argc, char **argv, const QString &name)
    : QApplication(argc, argv)
{
    setApplicationName(name);
    m_qtTexts.install();
    setUpLocale();
    keepWindowsOnScreen();
    Engine::setUp();
    Engine::quitOnSignals();
}

Application::~Application()
{
    Engine::shutDown();
}

int Application::exec()
{
    if (Engine::quitRequested())
        return 0;
    return QApplication::exec();
}

void Application::setUpLocale()
{
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Russian, QLocale::Russia);
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}

void Application::showException(const std::exception &e)
{
    Messages::error(QString::fromUtf8(e.what()));
}

void Application::report(const QString &message)
{
    // The box runs its own event loop. When the failing handler runs again inside it (a
    // paint event, a timer), showing a box for each failure would stack boxes until the
    // stack runs out; the repeats go to the log instead.
    if (m_reporting) {
        qWarning("Further error while an error is shown: %s", qUtf8Printable(message));
        return;
    }
    m_reporting = true;
    try {
        Messages::error(message);
    } catch (...) {
        m_reporting = false;
        throw;
    }
    m_reporting = false;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        // An engine refusal is said in Russian first, its own text below as detail.
        report(refusalText(e));
    } catch (...) {
        report(QStringLiteral("Неизвестная ошибка"));
    }
    // The event has been dealt with: its handler ran and its failure was reported.
    return true;
}

} // namespace qw

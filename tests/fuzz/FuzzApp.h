#pragma once

#include <QGuiApplication>
#include <QtGlobal>

namespace qw::fuzz {

// One offscreen application for the whole run (fonts, images and text layout need it);
// Qt's warnings about broken input are silenced, since every input is broken.
inline void ensureApplication()
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace qw::fuzz

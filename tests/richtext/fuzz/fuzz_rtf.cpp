// libFuzzer target for the RTF reader: reads the input, writes what was read
// and reads that again; the second read must succeed and keep the text.
#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void ensureApplication()
{
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Broken pictures make the image readers talk on every input.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        static int argc = 1;
        static char name[] = "fuzz_rtf";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    QString error;
    qw::readRtf(input, &doc, &error);

    const QByteArray written = qw::writeRtf(doc);
    QTextDocument again;
    if (!qw::readRtf(written, &again, &error))
        std::abort(); // the writer produced something the reader rejects
    if (again.toPlainText() != doc.toPlainText())
        std::abort(); // text changed on the way through the writer
    return 0;
}

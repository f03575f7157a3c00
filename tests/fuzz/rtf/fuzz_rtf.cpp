// libFuzzer target for the RTF reader: reads the input, writes what was read
// and reads that again; the second read must succeed and keep the text.
#include "platform/richtext/Rtf.h"

#include "tests/fuzz/FuzzApp.h"

#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qw::fuzz::ensureApplication();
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

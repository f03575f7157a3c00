// libFuzzer target for the RTF reader: reads the input and writes what was read, whatever
// the reader made of it. A document the reader took in whole must read back from what was
// written, with its text; one it read only in part is never saved (the program opens it
// read-only), so only its writing must not fail.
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
    const bool whole = qw::readRtf(input, &doc, &error);

    const QByteArray written = qw::writeRtf(doc);
    QTextDocument again;
    const bool readBack = qw::readRtf(written, &again, &error);
    if (!whole)
        return 0;
    if (!readBack)
        std::abort(); // the writer produced something the reader rejects
    if (again.toPlainText() != doc.toPlainText())
        std::abort(); // text changed on the way through the writer
    return 0;
}

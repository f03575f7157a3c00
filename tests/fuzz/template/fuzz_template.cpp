// libFuzzer target for report templates: loads the input; a template that loads must
// write out bytes that load again and write out the same bytes.
#include "platform/report/ReportError.h"
#include "platform/report/TemplateXml.h"

#include "tests/fuzz/FuzzApp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qw::fuzz::ensureApplication();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    qw::ReportTemplate t;
    try {
        t = qw::loadTemplate(input);
    } catch (const qw::ReportError&) {
        return 0;
    }
    const QByteArray saved = qw::saveTemplate(t);
    try {
        if (qw::saveTemplate(qw::loadTemplate(saved)) != saved)
            std::abort(); // writing is not stable
    } catch (const qw::ReportError&) {
        std::abort(); // the writer produced a template the reader refuses
    }
    return 0;
}

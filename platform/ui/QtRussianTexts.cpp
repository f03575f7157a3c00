/*
 * Puts Qt's own Russian catalogue in place when it loads from Qt's translations directory. It then
 * installs this object over it, which answers only the few context and source pairs listed below.
 */
#include "platform/ui/QtRussianTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <cstring>

namespace qw {

namespace {

// One supplementary entry: a text is matched on both its context and its source, compared as exact
// C strings.
struct Text {
    const char *context;
    const char *source;
    const char *russian;
};

// The texts Qt 6's Russian catalogue has no entry for, as the file dialogs show them.
constexpr Text kMissing[] = {
    {"QAbstractFileIconProvider", "Folder", "Папка"},
    {"QAbstractFileIconProvider", "Drive", "Диск"},
};

} // namespace

void QtRussianTexts::install()
{
    if (m_catalogue.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_catalogue);
    // Installed last, so Qt asks it first; its empty answer for any other text lets the catalogue
    // answer instead.
    QCoreApplication::installTranslator(this);
}

QString QtRussianTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    // With no context or source there is nothing to match, so the empty answer passes the lookup
    // on.
    if (!context || !sourceText)
        return QString();
    for (const Text &t : kMissing) {
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0)
            return QString::fromUtf8(t.russian);
    }
    return QString();
}

} // namespace qw

/*
 * Builds a word-processor document in a session: OpenSession creates it, WriteHeading and
 * PasteParagraph append to it, and CloseSession saves and discards it. WriteProgramme walks the
 * programme rows from the current one and writes chapter, paragraph and block headings, each block
 * followed by its non-null texts. The first instance registers itself as dmWordReports and clears
 * that on destruction.
 */
#include "programme/TdmWordReports.h"

#include "platform/db/Query.h"

#include <stdexcept>

TdmWordReports* dmWordReports = nullptr;

TdmWordReports::TdmWordReports(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmWordReports"));
    if (!dmWordReports)
        dmWordReports = this;
}

TdmWordReports::~TdmWordReports()
{
    if (dmWordReports == this)
        dmWordReports = nullptr;
}

void TdmWordReports::OpenSession()
{
    // Any open session is replaced and its unsaved document dropped.
    m_doc = std::make_unique<qw::WordDocument>();
}

int TdmWordReports::WriteHeading(int Kind, const QString& Text)
{
    if (!m_doc)
        throw std::logic_error("no document session is open");
    const int count = m_doc->paragraphCount();
    // Levels are clamped to 1 to 3, so 0 becomes 1 and 5 becomes 3. The value returned is the
    // paragraph count taken before the heading is added.
    m_doc->addHeading(Kind < 1 ? 1 : Kind > 3 ? 3 : Kind, Text);
    return count;
}

void TdmWordReports::PasteParagraph(const QByteArray& Rtf)
{
    if (!m_doc)
        throw std::logic_error("no document session is open");
    // A damaged text adds what could be read: the rest of the programme still goes out.
    m_doc->addRtf(Rtf);
}

bool TdmWordReports::CloseSession(const QString& FileName, QString* Error)
{
    if (!m_doc)
        return false;
    const bool ok = m_doc->save(FileName, Error);
    // The session ends even when saving fails.
    m_doc.reset();
    return ok;
}

void TdmWordReports::WriteProgramme(qw::Query& Rows)
{
    int lastChapter = -1;
    int lastPara = -1;
    while (!Rows.eof()) {
        const int chapter = Rows.asInteger(QStringLiteral("CHAPTERNUM"));
        const int para = Rows.asInteger(QStringLiteral("PARANUM"));
        const QString c = QString::number(chapter);
        const QString p = QString::number(para);
        bool newChapter = false;
        if (chapter != lastChapter) {
            lastChapter = chapter;
            newChapter = true;
            WriteHeading(1, c + QStringLiteral(". ") + Rows.asString(QStringLiteral("CHAPTERNAME")));
        }
        // A new chapter forces a paragraph heading even when the paragraph number repeats, as with
        // 1.1 followed by 2.1.
        if (newChapter || para != lastPara) {
            lastPara = para;
            WriteHeading(2, c + QLatin1Char('.') + p + QStringLiteral(". ") + Rows.asString(QStringLiteral("PARANAME")));
        }
        // Chapter 2, paragraph 3, block 1 named X gives the heading "2.3.1. X".
        WriteHeading(3, c + QLatin1Char('.') + p + QLatin1Char('.') + QString::number(Rows.asInteger(QStringLiteral("NUM"))) +
                            QStringLiteral(". ") + Rows.asString(QStringLiteral("NAME")));
        for (const QString& field : {QStringLiteral("INVARTEXT"), QStringLiteral("VARTEXT")})
            if (!Rows.isNull(field))
                PasteParagraph(Rows.bytes(field));
        Rows.next();
    }
}

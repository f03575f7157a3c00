#pragma once

#include "platform/office/WordDocument.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace qw {
class Query;
}

// Builds the exported programme as one word-processor document: headings in the word
// processor's own heading styles and the blocks' texts with their formatting. The texts
// go into the document directly; nothing passes through the clipboard.
class TdmWordReports : public QObject {
    Q_OBJECT

public:
    explicit TdmWordReports(QObject* owner = nullptr);
    ~TdmWordReports() override;

    // Starts a new, empty document.
    void OpenSession();
    // Adds Text as a heading of Kind (1 to 3; 0, the title, is written as a heading 1) and
    // returns the number of paragraphs the document held before it.
    int WriteHeading(int Kind, const QString& Text);
    // Adds an RTF text in its own formatting from a new paragraph on.
    void PasteParagraph(const QByteArray& Rtf);
    // Writes every row of the programme query from its current row on: a heading 1 when
    // the chapter changes, a heading 2 when the chapter or paragraph changes, a heading 3
    // for every block, then its invariant and variant texts that are not null.
    void WriteProgramme(qw::Query& Rows);
    // Writes the document to FileName and ends the session; false with Error when the file
    // could not be written (an existing file is then left as it was).
    bool CloseSession(const QString& FileName, QString* Error);
    // Ends a session without writing anything.
    void AbandonSession() { m_doc.reset(); }

    qw::WordDocument* document() const { return m_doc.get(); }

private:
    std::unique_ptr<qw::WordDocument> m_doc;
};

extern TdmWordReports* dmWordReports;

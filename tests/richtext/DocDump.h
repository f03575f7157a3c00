#pragma once

#include <QString>

class QTextDocument;

// A readable description of a document's content and formatting, with
// fonts resolved against the document's default font, so that two documents
// compare equal when they show the same thing. Failing comparisons print it.
QString dumpDocument(const QTextDocument& doc);

// Plain text of every block, tables included, one block a line.
QString blockTexts(const QTextDocument& doc);

#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QList>

class TdmKrv3;

// The four title-page texts that every thematic plan of the database shares: RTF documents
// kept in the blob options 2 (school name), 3 (agreement), 4 (approval) and 5 (review).
namespace ThemeTitleTexts {

constexpr int FirstOption = 2;
constexpr int Count = 4;

// The texts of options 2 to 5 in this order; an option never stored (NULL) gives an empty text.
QList<QByteArray> Load(TdmKrv3& dm);
// Writes the texts of options 2 to 5 in one transaction: all of them or, when one fails,
// none (the error goes on to the caller). An empty text writes nothing: the option keeps
// what it holds.
void Save(TdmKrv3& dm, const QList<QByteArray>& Texts);

// The title-page template of the plans' prints, compiled into the program.
qw::ReportTemplate TitleTemplate();
// The same layout for a preview of unsaved texts: the four rich views show the variables
// varText1 to varText4 instead of the stored options, and nothing is read from the database.
qw::ReportTemplate PreviewTemplate();

} // namespace ThemeTitleTexts

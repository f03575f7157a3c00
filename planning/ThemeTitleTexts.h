#pragma once

#include "platform/db/RowEdit.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TdmKrv3;

// The four title-page texts that every thematic plan of the database shares: RTF documents
// kept in the blob options 2 (school name), 3 (agreement), 4 (approval) and 5 (review).
namespace ThemeTitleTexts {

constexpr int FirstOption = 2;
constexpr int Count = 4;

// The caption of page I (0..3) of the title-page window: "Название ОУ", "\"Согласовано\"", ...
QString PageCaption(int I);
// How questions name page I: «титульный лист, «Утверждаю»».
QString PageItem(int I);
// The text a stored document shows, without its formatting.
QString PlainText(const QByteArray& Document);

// The texts of options 2 to 5 in this order, as stored; an option never stored (NULL) gives
// a null text.
QList<QByteArray> Load(TdmKrv3& dm);
// Writes the texts of options 2 to 5 in one transaction: all of them or, when one fails,
// none (false with ErrMsg; the error is the database's). An empty text writes nothing: the
// option keeps what it holds. Read holds the texts as Load gave them when the user began:
// an option another workstation saved since keeps its text unless Ask says that the one
// typed here replaces it.
bool Save(TdmKrv3& dm, const QList<QByteArray>& Read, const QList<QByteArray>& Texts, const qw::AskReplace& Ask,
          QString& ErrMsg);

// The title-page template of the plans' prints, compiled into the program.
qw::ReportTemplate TitleTemplate();
// The same layout for a preview of unsaved texts: the four rich views show the variables
// varText1 to varText4 instead of the stored options, and nothing is read from the database.
qw::ReportTemplate PreviewTemplate();

} // namespace ThemeTitleTexts

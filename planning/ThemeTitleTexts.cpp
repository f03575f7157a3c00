/*
 * Reads, writes and lays out the four title-page texts that all plans share. Load reads options
 * FirstOption to FirstOption+Count-1 one at a time. Save writes each non-empty text through
 * WriteEdit inside one write scope, comparing it with what Load gave so that a change made
 * elsewhere since then is asked about. PageItem and PlainText name the page and show each version
 * in those questions. TitleTemplate gives the compiled layout, and PreviewTemplate points that
 * layout's captions at variables instead.
 */
#include "planning/ThemeTitleTexts.h"

#include "model/TdmKrv3.h"
#include "platform/report/ReportError.h"
#include "platform/report/TemplateXml.h"
#include "platform/richtext/Rtf.h"

#include <QTextCursor>

namespace ThemeTitleTexts {

QString PageCaption(int I)
{
    static const QString captions[Count] = {QStringLiteral("Название ОУ"), QStringLiteral("\"Согласовано\""),
                                            QStringLiteral("\"Утверждаю\""), QStringLiteral("\"Рассмотрен\"")};
    // An index outside 0..Count-1 gives an empty caption, so PageItem(7) gives «титульный лист,
    // «»».
    return I >= 0 && I < Count ? captions[I] : QString();
}

QString PageItem(int I)
{
    QString caption = PageCaption(I);
    // The quotes are dropped so they do not stand inside the guillemets: for index 2 the result is
    // «титульный лист, «Утверждаю»».
    caption.remove(QLatin1Char('"'));
    return QStringLiteral("титульный лист, «%1»").arg(caption);
}

QString PlainText(const QByteArray& Document)
{
    // The bytes are laid into a throwaway text document so that only its plain text comes out.
    qw::ClosedTextDocument doc;
    QTextCursor cursor(&doc);
    qw::insertRtfOrText(cursor, Document);
    return doc.toPlainText();
}

QList<QByteArray> Load(TdmKrv3& dm)
{
    QList<QByteArray> texts;
    dm.Read([&] {
        // The statement is closed before its text changes, and again after each row, so that every
        // execQuery starts fresh.
        dm.IBSQL1.close();
        dm.IBSQL1.setSql(QStringLiteral("select blobvalue from KRV_GETOPTION(:optionnum)"));
        for (int i = 0; i < Count; ++i) {
            dm.IBSQL1.setParam(QStringLiteral("optionnum"), FirstOption + i);
            dm.IBSQL1.execQuery();
            // No row or a NULL field gives a default QByteArray, which is null. Save relies on
            // that null to send NULL as the old value.
            texts << (dm.IBSQL1.eof() || dm.IBSQL1.field(0).isNull() ? QByteArray() : dm.IBSQL1.field(0).asBytes());
            dm.IBSQL1.close();
        }
    });
    return texts;
}

bool Save(TdmKrv3& dm, const QList<QByteArray>& Read, const QList<QByteArray>& Texts, const qw::AskReplace& Ask,
          QString& ErrMsg)
{
    const QString column = QStringLiteral("blobvalue");
    TdmKrv3::WriteScope scope(dm);
    for (int i = 0; i < Count; ++i) {
        const QByteArray text = Texts.value(i);
        // Texts shorter than Count give empty values for the missing indexes, and those options
        // are skipped like any empty text.
        if (text.isEmpty())
            continue;
        const QByteArray read = Read.value(i);
        qw::RowEdit edit;
        edit.item = PageItem(i);
        // An option never stored goes to the procedure as NULL, as it reads.
        edit.columns.append({column, QStringLiteral("текст"), read.isNull() ? QVariant() : QVariant(read), text, {}});
        edit.showAs(column, [](const QVariant& v) { return qw::storedValueText(PlainText(v.toByteArray())); });
        const int option = FirstOption + i;
        // Any outcome but Written returns before scope.commit, so the writes this call already
        // made are not committed.
        if (dm.WriteEdit(QStringLiteral("execute procedure KRV_U_BLOBOPTION(:optionnum, :blobvalue, :old_blobvalue)"),
                         [option](qw::SqlCommand& c) { c.setParam(QStringLiteral("optionnum"), option); }, edit, Ask,
                         ErrMsg) != qw::EditOutcome::Written)
            return false;
    }
    return scope.commit(ErrMsg);
}

qw::ReportTemplate TitleTemplate()
{
    return qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repThemeTitle.xml"));
}

qw::ReportTemplate PreviewTemplate()
{
    qw::ReportTemplate t = TitleTemplate();
    // With the queries cleared, the preview reads nothing from the database.
    t.queries.clear();
    // reCaption1 to reCaption4 become varText1 to varText4. A missing object throws instead of
    // leaving that caption on the stored text.
    for (int i = 1; i <= Count; ++i) {
        qw::ReportObject* view = t.object(QStringLiteral("reCaption%1").arg(i));
        if (!view)
            throw qw::ReportError(QStringLiteral("В шаблоне титульного листа нет объекта reCaption%1").arg(i));
        view->text = QStringLiteral("[varText%1]").arg(i);
    }
    return t;
}

} // namespace ThemeTitleTexts

#include "planning/ThemeTitleTexts.h"

#include "model/TdmKrv3.h"
#include "platform/report/ReportError.h"
#include "platform/report/TemplateXml.h"

namespace ThemeTitleTexts {

QList<QByteArray> Load(TdmKrv3& dm)
{
    QList<QByteArray> texts;
    dm.Read([&] {
        dm.IBSQL1.close();
        dm.IBSQL1.setSql(QStringLiteral("select blobvalue from KRV_GETOPTION(:optionnum)"));
        for (int i = 0; i < Count; ++i) {
            dm.IBSQL1.setParam(QStringLiteral("optionnum"), FirstOption + i);
            dm.IBSQL1.execQuery();
            texts << (dm.IBSQL1.eof() || dm.IBSQL1.field(0).isNull() ? QByteArray() : dm.IBSQL1.field(0).asBytes());
            dm.IBSQL1.close();
        }
    });
    return texts;
}

void Save(TdmKrv3& dm, const QList<QByteArray>& Texts)
{
    // Read commits after the body and rolls back when it throws: the texts go in together.
    dm.Read([&] {
        dm.IBSQL1.close();
        dm.IBSQL1.setSql(QStringLiteral("execute procedure KRV_SETBLOBOPTION(:optionnum, :blobvalue)"));
        for (int i = 0; i < Count; ++i) {
            dm.IBSQL1.setParam(QStringLiteral("optionnum"), FirstOption + i);
            const QByteArray text = Texts.value(i);
            if (text.isEmpty())
                continue;
            dm.IBSQL1.setParam(QStringLiteral("blobvalue"), text);
            dm.IBSQL1.execQuery();
            dm.IBSQL1.close();
        }
    });
}

qw::ReportTemplate TitleTemplate()
{
    return qw::loadTemplateFile(QStringLiteral(":/reports/korvel3/repThemeTitle.xml"));
}

qw::ReportTemplate PreviewTemplate()
{
    qw::ReportTemplate t = TitleTemplate();
    t.queries.clear();
    for (int i = 1; i <= Count; ++i) {
        qw::ReportObject* view = t.object(QStringLiteral("reCaption%1").arg(i));
        if (!view)
            throw qw::ReportError(QStringLiteral("В шаблоне титульного листа нет объекта reCaption%1").arg(i));
        view->text = QStringLiteral("[varText%1]").arg(i);
    }
    return t;
}

} // namespace ThemeTitleTexts

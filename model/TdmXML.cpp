#include "model/TdmXML.h"

#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "model/TfrmKrv3ImportSubject.h"
#include "model/TfrmKrv3ImportThemePlans.h"
#include "model/TfrmKrv3ImportVPTG.h"
#include "model/TfrmProgress.h"
#include "platform/db/DbError.h"
#include "platform/db/DbRefusal.h"
#include "platform/db/RowEdit.h"
#include "platform/archive/ZipArchive.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StoredQuestion.h"

#include <QHash>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QScopeGuard>
#include <QSet>

#include <functional>
#include <type_traits>

using namespace krv3x;

TdmXML* dmXML = nullptr;

namespace {

bool isNull(qw::SqlCommand& q, const char* name) { return q.fieldByName(QLatin1String(name)).isNull(); }

std::optional<int> optIntField(qw::SqlCommand& q, const char* name)
{
    if (isNull(q, name))
        return std::nullopt;
    return intField(q, name);
}

std::optional<QString> optTextField(qw::SqlCommand& q, const char* name)
{
    if (isNull(q, name))
        return std::nullopt;
    return textField(q, name);
}

// A section of a subject as KRV3_EX_PARAS gives it, without its units.
SubjectPara paraRow(qw::SqlCommand& q)
{
    SubjectPara p;
    p.ID = intField(q, "id");
    p.Name = textField(q, "name");
    p.Num = intField(q, "num");
    p.EduStage = intField(q, "edustageid");
    p.EduLevel = intField(q, "edulevelid");
    p.FullNum = textField(q, "fullnum");
    p.ParentFullNum = textField(q, "parentfullnum");
    p.ParentID = optIntField(q, "parentid");
    return p;
}

// A folder of a planned-results set as KRV3_GETVPTGTREE1 gives it, without its results.
VptgFolder folderRow(qw::SqlCommand& q)
{
    VptgFolder f;
    f.ID = intField(q, "id");
    f.Name = textField(q, "name");
    f.Num = intField(q, "num");
    f.ReqTag = intField(q, "reqtag");
    f.ParentFullNum = textField(q, "parentfullnum");
    f.FullNum = textField(q, "fullnum");
    f.EduLevelID = optIntField(q, "edulevelid");
    return f;
}

} // namespace

TdmXML::TdmXML(QObject* Owner) : QObject(Owner)
{
    setObjectName(QStringLiteral("dmXML"));
    ChooseFile = &TdmXML::ShowFileDialog;
}

TdmXML::~TdmXML()
{
    if (dmXML == this)
        dmXML = nullptr;
}

QString TdmXML::ShowFileDialog(bool Save)
{
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, false);
    if (Save) {
        dlg.setObjectName(QStringLiteral("dlgSaveXML"));
        dlg.setWindowTitle(QStringLiteral("Сохранить как"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setDefaultSuffix(QStringLiteral("krv3"));
        dlg.setNameFilters({QStringLiteral("Файлы экспорта модели (*.krv3)"), QStringLiteral("Все файлы (*.*)")});
    } else {
        dlg.setObjectName(QStringLiteral("dlgOpenXML"));
        dlg.setWindowTitle(QStringLiteral("Открыть файл для импорта"));
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilters(
            {QStringLiteral("Файлы для импорта в модель (*.krv3)"), QStringLiteral("Все файлы (*.*)")});
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString TdmXML::chooseFile(bool Save)
{
    QString path = ChooseFile ? ChooseFile(Save) : QString();
    // A name typed without an extension gets the exchange files' one, whoever asked.
    if (Save && !path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".krv3");
    return path;
}

void TdmXML::inReadTransaction(const std::function<void()>& Body)
{
    qw::Transaction& tr = dmKrv3->trnMain;
    for (qw::SqlCommand* c : {&m_outer, &m_inner, &m_themes}) {
        c->setDatabase(&dmKrv3->IBDatabase1);
        c->setTransaction(&tr);
    }
    tr.startIfNeeded();
    try {
        Body();
        for (qw::SqlCommand* c : {&m_outer, &m_inner, &m_themes})
            c->close();
        tr.commit();
    } catch (...) {
        for (qw::SqlCommand* c : {&m_outer, &m_inner, &m_themes})
            c->close();
        if (tr.active())
            tr.rollback();
        throw;
    }
}

void TdmXML::rows(qw::SqlCommand& Cmd, const QString& Sql, Params Values,
                  const std::function<void(qw::SqlCommand&)>& Row)
{
    Cmd.close();
    Cmd.setSql(Sql);
    Cmd.clearParams();
    for (const auto& [name, value] : Values)
        Cmd.setParam(QLatin1String(name), value);
    for (Cmd.execQuery(); !Cmd.eof(); Cmd.next())
        Row(Cmd);
    Cmd.close();
}

QString TdmXML::tryWriteArchive(const QString& Path, const QString& Entry, const QByteArray& Xml)
{
    try {
        qw::ZipArchive::writeSingleEntry(Path, Entry, Xml);
    } catch (const qw::ArchiveError& e) {
        return QStringLiteral("Ошибка: ") + e.message();
    }
    return QString();
}

void TdmXML::writeArchive(const QString& Path, const QString& Entry, const QByteArray& Xml)
{
    const QString error = tryWriteArchive(Path, Entry, Xml);
    if (!error.isEmpty())
        qw::Messages::showMessage(error);
}

QString TdmXML::CompletionText(const ImportResult& Result)
{
    QStringList lines{QStringLiteral("Импорт завершен")};
    if (!Result.Skipped.isEmpty()) {
        lines << QStringLiteral("Не импортировано (%1):").arg(Result.Skipped.size());
        const int shown = qMin<int>(Result.Skipped.size(), 20);
        for (int i = 0; i < shown; ++i)
            lines << QStringLiteral("  ") + Result.Skipped[i];
        if (Result.Skipped.size() > shown)
            lines << QStringLiteral("  и ещё %1").arg(Result.Skipped.size() - shown);
    }
    if (Result.UnknownElements > 0)
        lines << QStringLiteral("Пропущено неизвестных элементов файла: %1").arg(Result.UnknownElements);
    if (Result.ReplacedChars > 0)
        lines << QStringLiteral("Символов, заменённых на «?»: %1").arg(Result.ReplacedChars);
    return lines.join(QLatin1Char('\r'));
}

// ---- Subject --------------------------------------------------------------------------------

void TdmXML::ExportSubject(int SubjectID)
{
    const QString path = chooseFile(true);
    if (path.isEmpty())
        return;
    QString error;
    {
        ProgressScope progress(QStringLiteral("Экспорт предмета..."), 6);
        progress.StepIt();
        const SubjectFile doc = ReadSubject(SubjectID, [&] { progress.StepIt(); });
        progress.Finish();
        error = tryWriteArchive(path, SubjectEntry, writeSubject(doc));
    }
    // The progress window stays on top of everything: it goes before the message shows.
    if (!error.isEmpty())
        qw::Messages::showMessage(error);
}

SubjectFile TdmXML::ReadSubject(int SubjectID, const std::function<void()>& Step)
{
    const auto step = [&] {
        if (Step)
            Step();
    };
    SubjectFile root;
    inReadTransaction([&] {
        rows(m_outer, QStringLiteral("select * from KRV3_EX_SUBJECT(?subjectid)"),
             {{"subjectid", SubjectID}},
             [&](qw::SqlCommand& q) {
                 root.HasRow = true;
                 root.ID = SubjectID;
                 root.Name = textField(q, "name");
                 root.EduStage = intField(q, "edustageid");
                 root.EduLevel = intField(q, "edulevelid");
                 root.FullNum = textField(q, "fullnum");
                 root.MPID = intField(q, "mpid");
                 root.MPName = textField(q, "mpname");
                 root.MPType = intField(q, "mptype");
                 root.SbjLinkID = optIntField(q, "sbjlinkid");
                 if (root.SbjLinkID)
                     root.SbjLinkName = textField(q, "sbjlinkname");
             });
        step();
        exportDEs(SubjectID, root.DEs);
        rows(m_outer, QStringLiteral("select * from KRV3_EX_PARAS(?subjectid) order by deforder"),
             {{"subjectid", SubjectID}},
             [&](qw::SqlCommand& q) {
                 SubjectPara p = paraRow(q);
                 exportDEs(*p.ID, p.DEs);
                 root.Paras.append(p);
             });
        step();
        for (const SubjectDE& d : std::as_const(root.DEs))
            exportDELinks(d, root);
        step();
        for (const SubjectPara& p : std::as_const(root.Paras))
            for (const SubjectDE& d : p.DEs)
                exportDELinks(d, root);
        step();
    });
    return root;
}

void TdmXML::exportDEs(int ParentID, QList<SubjectDE>& DEs)
{
    rows(m_inner, QStringLiteral("select * from KRV3_EX_DES(?parentid)"),
         {{"parentid", ParentID}},
         [&](qw::SqlCommand& q) {
             SubjectDE d;
             d.ID = intField(q, "id");
             d.Name = textField(q, "name");
             d.FullNum = textField(q, "fullnum");
             d.Num = intField(q, "num");
             d.ParallelID = intField(q, "parallelid");
             d.EduLevel = intField(q, "edulevelid");
             d.DEType = intField(q, "detypeid");
             DEs.append(d);
         });
}

void TdmXML::exportDELinks(const SubjectDE& DE, SubjectFile& Root)
{
    rows(m_inner, QStringLiteral("select * from KRV3_EX_ALLDELINKS(?deid)"),
         {{"deid", DE.ID.value_or(-1)}},
         [&](qw::SqlCommand& q) {
             const int type = intField(q, "linktype");
             static const DELinkKind kinds[] = {DELinkKind::DE,   DELinkKind::DE,   DELinkKind::CoreDE, DELinkKind::VPTG,
                                                DELinkKind::Sbj,  DELinkKind::EXDE, DELinkKind::IntrDE};
             if (type < 0 || type > 6)
                 return;
             DELink l;
             l.Kind = kinds[type];
             l.IsInLink = type <= 1 ? type : 0;
             l.DENum = DE.FullNum;
             l.LinkedNum = textField(q, "linkfullnum");
             l.LinkedName = optTextField(q, "linkname").value_or(QString());
             if (l.Kind == DELinkKind::CoreDE || l.Kind == DELinkKind::EXDE || l.Kind == DELinkKind::IntrDE)
                 l.SubjectName = textField(q, "linksubjectname");
             if (l.Kind == DELinkKind::EXDE || l.Kind == DELinkKind::IntrDE) {
                 l.FromFar = intField(q, "storedhere") == 0;
                 l.MPName = optTextField(q, "linkmpname").value_or(QString());
             }
             Root.Links.append(l);
         });
}

// ---- Planned results ------------------------------------------------------------------------

void TdmXML::ExportVPTGs(int SubjectID)
{
    VptgSetFile doc;
    if (!ReadVPTGs(SubjectID, doc)) {
        qw::Messages::info(QStringLiteral("У предмета нет набора планируемых результатов: экспортировать нечего"));
        return;
    }
    const QString path = chooseFile(true);
    if (path.isEmpty())
        return;
    writeArchive(path, VptgEntry, writeVptgSet(doc));
}

bool TdmXML::ReadVPTGs(int SubjectID, VptgSetFile& Doc)
{
    Doc = VptgSetFile();
    inReadTransaction([&] {
        rows(m_outer, QStringLiteral("select * from KRV3_EX_GETVPTGS(?subjectid)"),
             {{"subjectid", SubjectID}},
             [&](qw::SqlCommand& q) {
                 if (Doc.HasRow)
                     return;
                 Doc.HasRow = true;
                 Doc.ID = intField(q, "id");
                 Doc.Name = textField(q, "name");
                 Doc.SubjectName = textField(q, "subjectname");
                 Doc.MPName = textField(q, "mpname");
             });
        if (!Doc.HasRow)
            return;
        exportVPTGItems(-1, Doc.VPTGS, Doc.ID);
        rows(m_outer, QStringLiteral("select * from KRV3_GETVPTGTREE1(?vptgsetid) order by deforder"),
             {{"vptgsetid", Doc.ID}},
             [&](qw::SqlCommand& q) {
                 VptgFolder f = folderRow(q);
                 exportVPTGItems(*f.ID, f.VPTGS, Doc.ID);
                 Doc.Folders.append(f);
             });
        for (const Vptg& v : std::as_const(Doc.VPTGS))
            exportVPTGLinks(v, Doc);
        for (const VptgFolder& f : std::as_const(Doc.Folders))
            for (const Vptg& v : f.VPTGS)
                exportVPTGLinks(v, Doc);
    });
    return Doc.HasRow;
}

void TdmXML::exportVPTGItems(int ParentID, QList<Vptg>& VPTGS, int VptgSetID)
{
    rows(m_inner, QStringLiteral("select * from KRV3_EX_VPTGS(?parentid, ?vptgsetid)"),
         {{"parentid", ParentID < 0 ? QVariant() : QVariant(ParentID)}, {"vptgsetid", VptgSetID}},
         [&](qw::SqlCommand& q) {
             const int type = intField(q, "itemtype");
             if (type == 0) {
                 Vptg v;
                 v.ID = intField(q, "id");
                 v.Name = textField(q, "name");
                 v.FullNum = textField(q, "fullnum");
                 v.Num = intField(q, "num");
                 v.BlummID = optIntField(q, "blummid");
                 v.EduLevelID = intField(q, "edulevelid");
                 v.ReqTag = intField(q, "reqtag");
                 VPTGS.append(v);
             } else if (type == 1 && !VPTGS.isEmpty()) {
                 // A skill belongs to the planned result read last; one before any result
                 // has no owner and is left out.
                 VPTGS.last().Concretes.append({intField(q, "id"), textField(q, "name"), intField(q, "num")});
             }
         });
}

void TdmXML::exportVPTGLinks(const Vptg& VPTG, VptgSetFile& Root)
{
    rows(m_inner, QStringLiteral("select * from KRV3_EX_ALLVPTGLINKS(?vptgid)"),
         {{"vptgid", VPTG.ID.value_or(-1)}},
         [&](qw::SqlCommand& q) {
             const int type = intField(q, "linktype");
             if (type != 0 && type != 1)
                 return;
             VptgLink l{type == 0 ? VptgLinkKind::VPTG : VptgLinkKind::VTG, VPTG.FullNum, textField(q, "linkfullnum"),
                        {}, {}};
             if (type == 0) {
                 l.LinkSubjectName = optTextField(q, "linksubjectname").value_or(QString());
                 l.LinkMPName = optTextField(q, "linkmpname").value_or(QString());
             }
             l.LinkedName = optTextField(q, "linkname").value_or(QString());
             Root.Links.append(l);
         });
}

// ---- Theme plans ----------------------------------------------------------------------------

void TdmXML::ExportThemePlans(int BandID, bool AllPlans, int ThemePlanID)
{
    const QString path = chooseFile(true);
    if (path.isEmpty())
        return;
    const TPBandFile doc = ReadThemePlans(BandID, AllPlans, ThemePlanID);
    writeArchive(path, ThemePlansEntry, writeTPBand(doc));
}

TPBandFile TdmXML::ReadThemePlans(int BandID, bool AllPlans, int ThemePlanID)
{
    TPBandFile band;
    inReadTransaction([&] {
        rows(m_outer, QStringLiteral("select * from KRV3_EX_TBBAND(?tpbandid)"),
             {{"tpbandid", BandID}},
             [&](qw::SqlCommand& q) {
                 band.HasRow = true;
                 band.ID = intField(q, "id");
                 band.Name = textField(q, "name");
                 band.Num = intField(q, "num");
                 band.SubjectName = textField(q, "subjectname");
                 band.EduStageID = intField(q, "edustageid");
                 band.GroupsCount = intField(q, "groupscount");
                 band.SubjectTypeID = intField(q, "subjecttypeid");
             });
        QList<int> plans;
        if (AllPlans) {
            // The plans as the procedure returns them, however many that is.
            rows(m_outer, QStringLiteral("select id from KRV3_GET_THEMEPLANIDS(?bandid)"),
                 {{"bandid", band.HasRow ? band.ID : BandID}},
                 [&](qw::SqlCommand& q) { plans.append(intField(q, "id")); });
        } else {
            plans.append(ThemePlanID);
        }
        for (int id : std::as_const(plans))
            exportThemePlan(band, id);
    });
    return band;
}

void TdmXML::exportThemePlan(TPBandFile& Band, int ThemePlanID)
{
    ThemePlanData plan;
    plan.ID = ThemePlanID;
    rows(m_outer, QStringLiteral("select * from KRV3_EX_THEMEPLAN(?themeplanid)"),
         {{"themeplanid", ThemePlanID}},
         [&](qw::SqlCommand& q) {
             plan.HasRow = true;
             plan.Name = textField(q, "name");
             const QString teacher = textField(q, "teachername");
             if (!teacher.isEmpty())
                 plan.TeacherName = teacher;
             plan.ApplyYear = intField(q, "applyyear");
             plan.Note = optTextField(q, "plannote");
             plan.TeacherCategory = optTextField(q, "teachercategory");
             plan.StudyProgram = optTextField(q, "studyprogram");
             plan.ProgramEditor = optTextField(q, "programeditor");
             plan.SubjectSystem = optTextField(q, "subjectsystem");
         });
    if (plan.HasRow) {
        rows(m_inner, QStringLiteral("select * from KRV_TPGETPARALLELHOURS(?themeplanid)"),
             {{"themeplanid", ThemePlanID}},
             [&](qw::SqlCommand& q) {
                 plan.Parallels.append(
                     {intField(q, "PARALLELNUM"), roundHalfEven(q.fieldByName(QStringLiteral("hours")).asDouble())});
             });
        rows(m_themes, QStringLiteral("select * from KRV_GETTHEMES(?themeplanid)"),
             {{"themeplanid", ThemePlanID}},
             [&](qw::SqlCommand& q) {
                 Theme t;
                 t.ID = intField(q, "id");
                 t.Name = textField(q, "name");
                 t.Num = intField(q, "num");
                 t.Hours = q.fieldByName(QStringLiteral("hours")).asFloat();
                 t.ParallelNum = intField(q, "parallelnum");
                 t.ThemeText = textField(q, "themetext");
                 rows(m_inner, QStringLiteral("select * from KRV3_EX_THEMEDES(?themeid)"),
                      {{"themeid", *t.ID}},
                      [&](qw::SqlCommand& d) {
                          t.TPDes.append({intField(d, "id"), textField(d, "name"), textField(d, "fullnum"),
                                          intField(d, "posnum")});
                      });
                 rows(m_inner, QStringLiteral("select * from KRV3_EX_THEMEITEMS(?themeid)"),
                      {{"themeid", *t.ID}},
                      [&](qw::SqlCommand& i) {
                          t.ThemeItems.append({intField(i, "id"), textField(i, "name"), intField(i, "num"),
                                               intField(i, "itemtype"),
                                               static_cast<double>(i.fieldByName(QStringLiteral("hours")).asFloat())});
                      });
                 plan.Themes.append(t);
             });
    }
    Band.ThemePlans.append(plan);
}

// ---- Imports --------------------------------------------------------------------------------

void TdmXML::RunFromTree(const std::function<ImportResult()>& Import, const std::function<void()>& Reload)
{
    ImportResult result;
    try {
        result = Import();
    } catch (const std::exception& e) {
        const auto* db = dynamic_cast<const qw::DbError*>(&e);
        const auto* file = dynamic_cast<const ExchangeError*>(&e);
        const QString text = db ? qw::refusalText(*db) : file ? file->message() : QString::fromUtf8(e.what());
        qw::Messages::box(QStringLiteral("Текст ошибки: ") + text + QStringLiteral(" \rИмпорт не выполнен, данные не изменены"),
                          QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok);
        return;
    }
    if (!result.Done)
        return;
    qw::Messages::box(CompletionText(result), QStringLiteral("Сообщение"), QMessageBox::Information, QMessageBox::Ok);
    if (Reload)
        Reload();
}

void TdmXML::inWriteTransaction(const std::function<void()>& Body)
{
    TdmKrv3::WriteScope scope(*dmKrv3);
    try {
        Body();
    } catch (...) {
        dmKrv3->IBSQL1.close();
        throw;  // the scope rolls the unit back
    }
    dmKrv3->IBSQL1.close();
    QString err;
    if (!scope.commit(err))
        throw qw::DbError(err);
}

void TdmXML::writeNaming(const QString& Writing, const std::function<void()>& Body)
{
    try {
        inWriteTransaction(Body);
    } catch (const qw::DbError& e) {
        if (Writing.isEmpty())
            throw;
        throw qw::DbError(QStringLiteral("%1: %2").arg(Writing, e.message()), e.sqlCode(), e.gdsCode());
    }
}

void TdmXML::execImport(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind)
{
    qw::SqlCommand& q = dmKrv3->Statement(Sql);
    q.clearParams();
    if (Bind)
        Bind(q);
    q.execQuery();
    q.close();
}

int TdmXML::addUnit(int SubjectID, const T3SubjectItem& Unit)
{
    qw::SqlCommand& q = dmKrv3->Statement(QStringLiteral(
        "execute procedure KRV3_EX_ADDDE(?subjectid, ?treeid, ?name, ?num, ?parallelid, ?edulevel, ?detype)"));
    q.clearParams();
    q.setParam(QStringLiteral("subjectid"), SubjectID);
    q.setParam(QStringLiteral("treeid"), Unit.OwnerID);
    q.setParam(QStringLiteral("name"), Unit.Name);
    q.setParam(QStringLiteral("num"), Unit.Num);
    // as a unit's dialog stores them: no grade is NULL, no type is type 1
    q.setParam(QStringLiteral("parallelid"), Unit.DEParallelID > 0 ? QVariant(Unit.DEParallelID) : QVariant());
    q.setParam(QStringLiteral("edulevel"), Unit.EduLevelID);
    q.setParam(QStringLiteral("detype"), Unit.DETypeID > 0 ? QVariant(Unit.DETypeID) : QVariant(1));
    q.execQuery();
    const int id = intField(q, "id");
    q.close();
    return id;
}

void TdmXML::deleteRows(const char* Sql, int Owner, const QList<int>& IDs)
{
    for (int id : IDs)
        execImport(QLatin1String(Sql), [&](qw::SqlCommand& c) {
            c.setParam(QStringLiteral("owner"), Owner);
            c.setParam(QStringLiteral("id"), id);
        });
}

int TdmXML::lookupId(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind)
{
    qw::SqlCommand& q = dmKrv3->Statement(Sql);
    q.clearParams();
    if (Bind)
        Bind(q);
    q.execQuery();
    const int id = q.eof() || isNull(q, "id") ? -1 : intField(q, "id");
    q.close();
    return id;
}

namespace {

// A kept unit that the file gives as it is stored: writing it would change nothing (a kept
// unit stays under its section; a file's unit without a type keeps the stored one).
bool sameUnit(const SubjectDE& Stored, const SubjectDE& File)
{
    return Stored.Name == File.Name && Stored.Num == File.Num &&
           std::max(Stored.ParallelID, 0) == std::max(File.ParallelID, 0) && Stored.EduLevel == File.EduLevel &&
           (File.DEType.value_or(0) <= 0 || Stored.DEType == File.DEType);
}

// A unit's columns as its checked write (KRV_U_DE_ITEMS) passes them: stored as read, as the
// file gives them.
qw::RowEdit unitEdit(const SubjectDE& Stored, const SubjectDE& File)
{
    static const QList<std::pair<QString, QString>> labels = {{QStringLiteral("name"), QStringLiteral("название")},
                                                              {QStringLiteral("num"), QStringLiteral("номер")},
                                                              {QStringLiteral("parallelid"), QStringLiteral("класс")},
                                                              {QStringLiteral("edulevelid"), QStringLiteral("уровень")}};
    const auto values = [](const SubjectDE& d) {
        return QVariantMap{{QStringLiteral("name"), d.Name},
                           {QStringLiteral("num"), d.Num},
                           {QStringLiteral("parallelid"), d.ParallelID > 0 ? QVariant(d.ParallelID) : QVariant()},
                           {QStringLiteral("edulevelid"), d.EduLevel > 0 ? QVariant(d.EduLevel) : QVariant()}};
    };
    return qw::RowEdit::make(QStringLiteral("дидактическая единица «%1 %2»").arg(Stored.FullNum, Stored.Name), labels,
                             values(Stored), values(File));
}

// The same for a planned result (KRV_U_VPTG): a result without a category, or with a
// negative one, has none.
qw::RowEdit resultEdit(const Vptg& Stored, const Vptg& File)
{
    static const QList<std::pair<QString, QString>> labels = {{QStringLiteral("name"), QStringLiteral("формулировка")},
                                                              {QStringLiteral("num"), QStringLiteral("номер")},
                                                              {QStringLiteral("edulevelid"), QStringLiteral("уровень")},
                                                              {QStringLiteral("blummid"), QStringLiteral("категория Блума")}};
    const auto values = [](const Vptg& v) {
        return QVariantMap{{QStringLiteral("name"), v.Name},
                           {QStringLiteral("num"), v.Num},
                           {QStringLiteral("edulevelid"), v.EduLevelID > 0 ? QVariant(v.EduLevelID) : QVariant()},
                           {QStringLiteral("blummid"), v.BlummID.value_or(-1) >= 0 ? QVariant(*v.BlummID) : QVariant()}};
    };
    return qw::RowEdit::make(QStringLiteral("планируемый результат «%1 %2»").arg(Stored.FullNum, Stored.Name), labels,
                             values(Stored), values(File));
}

// A kept section that the file gives as it is stored (a kept section stays under its parent).
bool sameSection(const SubjectPara& Stored, const SubjectPara& File)
{
    return Stored.Name == File.Name && Stored.Num == File.Num && Stored.EduStage == File.EduStage &&
           Stored.EduLevel == File.EduLevel;
}

// A kept folder that the file gives as it is stored: its write (name and number; a kept
// folder stays where it is) would change nothing.
bool sameFolder(const VptgFolder& Stored, const VptgFolder& File)
{
    return Stored.Name == File.Name && Stored.Num == File.Num;
}

// A kept planned result that the file gives as it is stored, written under Folder (-1 the
// top of group ReqTag): its write would change nothing. A result without a category, or
// with a negative one, is written without one.
bool sameResult(const Vptg& Stored, int StoredFolder, const Vptg& File, int Folder, int ReqTag)
{
    const bool sameCategory = File.BlummID.value_or(-1) < 0 ? !Stored.BlummID : Stored.BlummID == File.BlummID;
    return Stored.Name == File.Name && Stored.Num == File.Num && Stored.EduLevelID == File.EduLevelID &&
           sameCategory && StoredFolder == Folder && Stored.ReqTag == ReqTag;
}

// A kept skill that the file gives as it is stored (it stays with its result).
bool sameSkill(const VptgConcrete& Stored, const VptgConcrete& File)
{
    return Stored.Name == File.Name && Stored.Num == File.Num;
}

// A write of the model data module that failed stops the import; its transaction is then
// rolled back as a whole.
void check(bool Ok, const QString& ErrMsg)
{
    if (!Ok)
        throw qw::DbError(ErrMsg);
}

// An import that went through, with what reading its file left out or changed.
TdmXML::ImportResult went(TdmXML::ImportResult Result, const ReadReport& Report)
{
    Result.Done = true;
    Result.UnknownElements = Report.unknownElements;
    Result.ReplacedChars = Report.replacedChars;
    return Result;
}

QString itemText(const QString& FullNum, const QString& Name)
{
    return QStringLiteral("«%1 %2»").arg(FullNum, Name).simplified();
}

// A text of the file longer than its column (Limits by column name) is refused before
// anything is written, naming the item, the field and the limit.
void checkLength(const QHash<QString, int>& Limits, const char* Column, const QString& Text, const QString& Item,
                 const char* Field)
{
    const int limit = Limits.value(QLatin1String(Column), 0);
    if (limit > 0 && Text.size() > limit)
        throw ExchangeError(QStringLiteral("%1: поле «%2» длиннее %3 символов (в файле %4); сократите его в файле "
                                           "и повторите импорт")
                                .arg(Item, QString::fromUtf8(Field))
                                .arg(limit)
                                .arg(Text.size()));
}

// An element pasted twice into a file (the same text at the same place) would become two
// rows: the file is refused naming it, before anything is shown or written.
class OnceEach {
public:
    void check(const QString& Key, const QString& Item)
    {
        if (m_seen.contains(Key))
            throw ExchangeError(QStringLiteral("В файле дважды записан элемент: %1; удалите повтор из файла и повторите импорт").arg(Item));
        m_seen.insert(Key);
    }

private:
    QSet<QString> m_seen;
};

// An item's text as a refusal names it: a long one by its beginning.
QString shortText(const QString& Text)
{
    return Text.size() <= 60 ? Text : Text.left(60) + QStringLiteral("…");
}

// Pairs of a link table already written in this import; a link named twice (from both
// of its ends, or twice in the file) is written once.
class LinkSet {
public:
    // False when the pair was written already; Unordered: A-B and B-A are one link.
    bool add(int A, int B, bool Unordered = true)
    {
        if (Unordered && A > B)
            std::swap(A, B);
        const quint64 key = (quint64(quint32(A)) << 32) | quint32(B);
        if (m_pairs.contains(key))
            return false;
        m_pairs.insert(key);
        return true;
    }

private:
    QSet<quint64> m_pairs;
};

} // namespace

namespace {

// A full number below its subject: the subject's own number (which differs between
// databases and between subjects) taken off the front.
QString belowSubject(const QString& FullNum, const QString& SubjectFullNum)
{
    if (SubjectFullNum.isEmpty())
        return FullNum;
    // a section numbered 0 directly under the subject has the subject's own number
    if (FullNum.compare(SubjectFullNum, Qt::CaseInsensitive) == 0)
        return QString();
    const qsizetype n = SubjectFullNum.size();
    if (FullNum.size() > n && FullNum.at(n) == QLatin1Char('.') && FullNum.startsWith(SubjectFullNum, Qt::CaseInsensitive))
        return FullNum.mid(n + 1);
    return FullNum;
}

// Rows of the target before a replacing import, found again by a key.
struct OldRow {
    int ID = -1;
    QString Key;
    int Parent = -1;  // the row it hangs under, where that matters
    QString Label;    // full number and name, for the question
    QString Name;     // the row's own name, to tell whether the file gives it another content
    int Level = 0;    // a folder's level of inclusion
    bool Kept = false;
};

class OldRows {
public:
    void add(const OldRow& Row)
    {
        m_byKey[Row.Key].append(int(m_rows.size()));
        m_byName[Row.Name].append(int(m_rows.size()));
        m_byId.insert(Row.ID, int(m_rows.size()));
        m_rows.append(Row);
    }
    // The first row of that key not taken yet that Fits; -1 when none.
    int take(const QString& Key, const std::function<bool(const OldRow&)>& Fits = {})
    {
        return takeFirst(m_byKey.value(Key), Fits);
    }
    // The same, among the rows of that name.
    int takeNamed(const QString& Name, const std::function<bool(const OldRow&)>& Fits = {})
    {
        return takeFirst(m_byName.value(Name), Fits);
    }
    // The row of that identifier (one that was added).
    const OldRow* byId(int ID) const
    {
        const auto at = m_byId.constFind(ID);
        return at == m_byId.cend() ? nullptr : &m_rows[*at];
    }
    // The rows no item of the file took: identifier and label.
    QList<std::pair<int, QString>> left() const
    {
        QList<std::pair<int, QString>> out;
        for (const OldRow& r : m_rows)
            if (!r.Kept)
                out.append({r.ID, r.Label});
        return out;
    }

private:
    int takeFirst(const QList<int>& Rows, const std::function<bool(const OldRow&)>& Fits)
    {
        for (int i : Rows) {
            OldRow& r = m_rows[i];
            if (!r.Kept && (!Fits || Fits(r))) {
                r.Kept = true;
                return r.ID;
            }
        }
        return -1;
    }

    QList<OldRow> m_rows;
    QHash<QString, QList<int>> m_byKey;
    QHash<QString, QList<int>> m_byName;
    QHash<int, int> m_byId;
};

// An item of the file that may become one of the target's rows: its key (full number), its
// text, and the rows it may become.
struct Wanted {
    QString Key;
    QString Name;
    std::function<bool(const OldRow&)> Fits;
};

// Which of the target's rows each wanted item becomes (-1: a new row). A kept row follows
// its content, so that what refers to it keeps meaning the same: first the same number and
// text; then the same text at another number (the item moved, its number is updated; of
// several rows of one text the first in their order); then the same number for an item
// whose text was edited. Equal numbers are told apart by text the same way.
QList<int> matchByContent(OldRows& Old, const QList<Wanted>& Items)
{
    QList<int> out(Items.size(), -1);
    const auto pass = [&](const std::function<int(const Wanted&)>& Take) {
        for (int i = 0; i < Items.size(); ++i)
            if (out[i] < 0)
                out[i] = Take(Items[i]);
    };
    pass([&](const Wanted& w) {
        return Old.take(w.Key, [&](const OldRow& r) { return r.Name == w.Name && (!w.Fits || w.Fits(r)); });
    });
    pass([&](const Wanted& w) { return Old.takeNamed(w.Name, w.Fits); });
    pass([&](const Wanted& w) { return Old.take(w.Key, w.Fits); });
    return out;
}

// One link of the file as an import sees it: the target's rows that may be its first and
// its second stored end (one each when the file names them for sure).
struct LinkEnds {
    QList<int> A;
    QList<int> B;
    QString What;        // the link as the closing message names it
    QString Unsure;      // why the file cannot name an end for sure; empty when it can
    bool EitherWay = false;  // the file does not say from which end the link is stored
    bool ListKept = true;    // an unsure link kept as stored is listed too
};

// Where one kind of link is stored: the table and its two ends' columns.
struct LinkTable {
    const char* Table;
    const char* ColA;
    const char* ColB;
};

QString sharedNumber(const QString& FullNum, const QString& Items)
{
    return QStringLiteral("номер «%1» носят несколько %2, их не различить").arg(FullNum, Items);
}

bool storedLink(const LinkTable& Table, int A, int B)
{
    qw::SqlCommand& q = dmKrv3->Statement(QStringLiteral("select 1 as n from %1 where %2 = ?a and %3 = ?b")
                                              .arg(QLatin1String(Table.Table), QLatin1String(Table.ColA),
                                                   QLatin1String(Table.ColB)));
    q.clearParams();
    q.setParam(QStringLiteral("a"), A);
    q.setParam(QStringLiteral("b"), B);
    q.execQuery();
    const bool found = !q.eof();
    q.close();
    return found;
}

// One kind of link of an import. The links whose ends the file cannot name for sure, or
// whose stored direction it does not say, are looked up among what the target stores
// between their candidates first; then Delete removes the target's links of the kind;
// then each link the file names for sure is written (Write with its first and second
// stored end), and each of the others keeps what was stored for it, or is left out. Both
// are listed in Skipped: a link is never moved to an end the file may not mean. Written,
// when given, holds the pairs already written (Unordered: A-B and B-A are one link);
// Writing names the link being written, for the message of a write that fails.
void writeLinkKind(const QList<LinkEnds>& Links, const LinkTable& Table, const std::function<void()>& Delete,
                   const std::function<bool(int, int, QString&)>& Write, LinkSet* Written, bool Unordered,
                   QStringList& Skipped, QString& Writing)
{
    QList<QList<std::pair<int, int>>> stored(Links.size());
    for (int i = 0; i < Links.size(); ++i) {
        const LinkEnds& l = Links[i];
        if (l.Unsure.isEmpty() && !l.EitherWay)
            continue;
        for (int a : l.A) {
            for (int b : l.B) {
                if (storedLink(Table, a, b))
                    stored[i].append({a, b});
                if (l.EitherWay && a != b && storedLink(Table, b, a))
                    stored[i].append({b, a});
            }
        }
    }
    Writing.clear();
    Delete();
    LinkSet kept;
    const auto write = [&](const LinkEnds& l, int a, int b) {
        Writing = l.What;
        QString err;
        check(Write(a, b, err), err);
    };
    for (int i = 0; i < Links.size(); ++i) {
        const LinkEnds& l = Links[i];
        if (!stored[i].isEmpty()) {
            for (const auto& [a, b] : std::as_const(stored[i]))
                if (kept.add(a, b, false) && (!Written || Written->add(a, b, Unordered)))
                    write(l, a, b);
            if (!l.Unsure.isEmpty() && l.ListKept)
                Skipped << l.What + QStringLiteral(": ") + l.Unsure + QStringLiteral("; связь оставлена как была");
            continue;
        }
        const int a = l.A.value(0, -1);
        const int b = l.B.value(0, -1);
        if (a < 0 || (b < 0 && l.Unsure.isEmpty())) {
            Skipped << l.What + QStringLiteral(": не найден конец связи");
            continue;
        }
        if (!l.Unsure.isEmpty()) {
            Skipped << l.What + QStringLiteral(": ") + l.Unsure + QStringLiteral("; связь не восстановлена");
            continue;
        }
        if (a == b) {
            Skipped << l.What + QStringLiteral(": связь с самим собой");
            continue;
        }
        // Two links of the file that come to the same pair: the second could not be told
        // apart from the first.
        if (Written && !Written->add(a, b, Unordered)) {
            Skipped << l.What + QStringLiteral(": совпадает с другой связью файла");
            continue;
        }
        write(l, a, b);
    }
}

// The subject or programme a link of the file leads into: its name, its kind of root (1 a
// subject, 27 an intersubject programme) and its system (null: any).
struct FarRoot {
    QString Name;
    int RootType = 1;
    QVariant System;
};

// A full number without its first segment, the subject's own number, which differs from
// school to school.
QString localNumber(const QString& FullNum)
{
    const qsizetype dot = FullNum.indexOf(QLatin1Char('.'));
    return dot < 0 ? FullNum : FullNum.mid(dot + 1);
}

// A link of the file into a tree it names by number (another subject's or programme's
// units, the set's planned results, a core subject, the targets, a set of another subject):
// the index of its LinkEnds, the item it starts from here, the tree it leads into (Group:
// the links of one item into one tree are paired together), the far end's number as that
// tree is numbered here (a unit's below its subject), its text in the file (empty in an
// older file), the items that number names here, and whether it is stored from the far end.
struct FarLink {
    int Link = -1;
    int Own = -1;
    QString Group;
    QString Num;
    QString FileName;
    QList<int> Far;
    bool FromFar = false;
};

// A far end stored for an item: its identifier, its number (as FarLink has it), its text and
// its label for a message.
struct FarEnd {
    int ID = -1;
    QString Num;
    QString Name;
    QString Label;
};

// What an import reads of a tree links lead into: the ends stored for a link's own item in
// the link's tree, the text of an item, and the items of a text in the link's tree.
struct FarTree {
    std::function<QList<FarEnd>(const FarLink&)> Stored;
    std::function<QString(const FarLink&, int)> NameOf;
    std::function<QList<int>(const FarLink&, const QString&)> Named;
    bool EitherWay = false;  // links between units are stored from either end
};

// A tree read through placesOf: the far ends stored for an item are the column FarCol of
// Table's rows whose OwnCol is the item, as far as they are in the link's tree (Places).
FarTree numberedTree(const LinkTable& Table, const std::function<const ExchangePlaces&(const FarLink&)>& Places)
{
    FarTree t;
    t.Stored = [Table, Places](const FarLink& l) {
        const ExchangePlaces& here = Places(l);
        qw::SqlCommand& q = dmKrv3->Statement(QStringLiteral("select %1 as id from %2 where %3 = ?own order by 1")
                                                  .arg(QLatin1String(Table.ColB), QLatin1String(Table.Table),
                                                       QLatin1String(Table.ColA)));
        q.clearParams();
        q.setParam(QStringLiteral("own"), l.Own);
        QList<FarEnd> out;
        for (q.execQuery(); !q.eof(); q.next()) {
            const int id = intField(q, "id");
            const auto at = here.ById.constFind(id);
            if (at != here.ById.cend())
                out.append({id, at->first, at->second, itemText(at->first, at->second)});
        }
        q.close();
        return out;
    };
    t.NameOf = [Places](const FarLink& l, int ID) { return Places(l).ById.value(ID).second; };
    t.Named = [Places](const FarLink& l, const QString& Name) { return Places(l).ByName.value(Name); };
    return t;
}

// The file names the far end of a link by its number, and the far tree may be numbered
// otherwise here than where the file was written: a unit or planned result inserted at the
// top of its section or folder moves every number below it. So the links of one item of
// the file into one far tree are paired first with what the target stores between the same
// two (matchByContent: the same number and text, then the same text at another number; the
// text is the file's where the file gives it, else the text of the item its number names
// here). A link whose number names here an item other than the one stored for it keeps the
// stored one and is listed (silently when the stored one has the link's text); a link the
// target stores nothing in the place of is written to the item of its number when that item
// has the file's text (or the file gives none), else to the one item of the file's text, else
// it is listed as not restored; a stored one no link of the file takes goes, as the file has
// it no more.
void followStoredEnds(const QList<FarLink>& Outer, QList<LinkEnds>& Links, const FarTree& Tree)
{
    QHash<QString, QList<const FarLink*>> groups;
    QStringList order;
    for (const FarLink& o : Outer) {
        const QString key = QString::number(o.Own) + QLatin1Char('\n') + o.Group;
        if (!groups.contains(key))
            order.append(key);
        groups[key].append(&o);
    }
    for (const QString& key : std::as_const(order)) {
        const QList<const FarLink*>& links = groups[key];
        OldRows old;
        for (const FarEnd& s : Tree.Stored(*links[0]))
            old.add({s.ID, s.Num, -1, s.Label, s.Name});
        QList<Wanted> wanted;
        QStringList hereNames;  // the text of the item each link's number names here
        QStringList meant;      // the text each link means
        for (const FarLink* o : links) {
            hereNames.append(o->Far.size() == 1 ? Tree.NameOf(*o, o->Far[0]) : QString());
            meant.append(o->FileName.isEmpty() ? hereNames.last() : o->FileName);
            wanted.append({o->Num, meant.last(), {}});
        }
        const QList<int> paired = matchByContent(old, wanted);
        QList<int> leftIds;
        QStringList leftLabels;
        for (const auto& [id, label] : old.left()) {
            leftIds.append(id);
            leftLabels.append(label);
        }
        for (int i = 0; i < links.size(); ++i) {
            const FarLink& o = *links[i];
            const int kept = paired[i];
            LinkEnds& e = Links[o.Link];
            if (kept > 0 && o.Far.contains(kept))
                continue;  // the number names the item stored
            if (kept < 0 && !o.FileName.isEmpty()) {
                if (o.Far.size() == 1 && hereNames[i] == o.FileName)
                    continue;  // the number names the item of the file's text
                const QList<int> named = Tree.Named(o, o.FileName);
                if (named.size() == 1) {
                    // the item of the file's text stands at another number here
                    e.A = o.FromFar ? named : QList<int>{o.Own};
                    e.B = o.FromFar ? QList<int>{o.Own} : named;
                    continue;
                }
                if (leftIds.isEmpty()) {
                    if (o.Far.isEmpty() && named.isEmpty())
                        continue;  // no end here: listed as not found
                    e.Unsure = o.Far.size() == 1 ? QStringLiteral("номер «%1» в базе носит «%2», а в файле «%3»")
                                                       .arg(o.Num, hereNames[i], o.FileName)
                                                 : QStringLiteral("«%1» в базе не найти ни по номеру «%2», ни по тексту")
                                                       .arg(o.FileName, o.Num);
                    continue;
                }
            } else if (kept < 0 && leftIds.isEmpty()) {
                continue;  // nothing stored in its place: a link the file adds
            }
            e.A = {o.Own};
            e.B = kept > 0 ? QList<int>{kept} : leftIds;
            e.EitherWay = Tree.EitherWay;
            // the same text at another number: the link keeps its meaning, nothing to say
            e.ListKept = kept < 0 || old.byId(kept)->Name != meant[i];
            const QString storedText = kept > 0 ? old.byId(kept)->Label : leftLabels.join(QStringLiteral(", "));
            if (o.Far.isEmpty())
                e.Unsure = QStringLiteral("в базе нет элемента с номером «%1», а связь хранится с %2").arg(o.Num, storedText);
            else if (o.Far.size() == 1)
                e.Unsure = QStringLiteral("номер «%1» в базе носит «%2», а связь хранится с %3")
                               .arg(o.Num, hereNames[i], storedText);
            else
                e.Unsure = QStringLiteral("номер «%1» в базе носят несколько элементов, а связь хранится с %2")
                               .arg(o.Num, storedText);
        }
    }
}

// The school's own items that a file's items are, when the import takes only the links of
// its file: found by content as a replacing import keeps its rows (matchByContent over Here,
// each file item by Key and Name). An item whose number holds another text here is only a
// candidate: its links keep what is stored and are listed (Unsure, by the file's full number).
struct OwnEnds {
    QHash<QString, QList<int>> Items;  // by the file's full number
    QHash<QString, QString> Unsure;
};

struct FileItem {
    QString FullNum;  // as the file's links name it
    QString Key;      // its number as Here numbers it
    QString Name;
};

// The items of a file at its top and in its folders, each numbered by Key as the tree here is.
template <class Folder, class Item>
QList<FileItem> fileItems(const QList<Item>& Top, const QList<Folder>& Folders, QList<Item> Folder::*ItemsOf,
                          QString (*Key)(const QString&))
{
    QList<FileItem> out;
    const auto add = [&](const QList<Item>& Items) {
        for (const Item& i : Items)
            out.append({i.FullNum, Key(i.FullNum), i.Name});
    };
    add(Top);
    for (const Folder& f : Folders)
        add(f.*ItemsOf);
    return out;
}

OwnEnds ownByContent(const ExchangePlaces& Here, const QList<FileItem>& File)
{
    OldRows old;
    QList<int> ids = Here.ById.keys();
    std::sort(ids.begin(), ids.end());
    for (int id : std::as_const(ids)) {
        const auto& [num, name] = Here.ById.value(id);
        old.add({id, num, -1, itemText(num, name), name});
    }
    QList<Wanted> wanted;
    for (const FileItem& f : File)
        wanted.append({f.Key, f.Name, {}});
    const QList<int> found = matchByContent(old, wanted);
    OwnEnds out;
    for (int i = 0; i < File.size(); ++i) {
        if (found[i] < 0)
            continue;
        out.Items[File[i].FullNum].append(found[i]);
        if (old.byId(found[i])->Name != File[i].Name)
            out.Unsure.insert(File[i].FullNum, QStringLiteral("под номером «%1» в базе %2").arg(File[i].FullNum, old.byId(found[i])->Label));
    }
    return out;
}

QList<int> oneOrNone(int ID)
{
    return ID < 0 ? QList<int>() : QList<int>{ID};
}

constexpr int LeftOut = -2;  // an item of the file that is not imported

// The writes of a replacing import in the file's reading order: the items at the top (under
// TopOwner), AfterTop, then every folder with its own items after it. Plan holds, per item
// in that order, the target's row it becomes, -1 for a new one, or LeftOut (not written).
// WriteFolder writes folder i, given the ids of the folders written before it by their index,
// and returns its id, or LeftOut for a folder not imported (its items are not written either).
template <class Folder, class Item>
void writeInReadingOrder(int TopOwner, const QList<Item>& TopItems, const QList<Folder>& Folders,
                         QList<Item> Folder::*ItemsOf, const QList<int>& Plan,
                         const std::function<int(int, const QList<int>&)>& WriteFolder,
                         const std::type_identity_t<std::function<void(int, int, const Item&)>>& WriteItem,
                         const std::function<void()>& AfterTop)
{
    int at = 0;
    const auto writeItems = [&](int Owner, const QList<Item>& Items) {
        for (const Item& item : Items) {
            const int keep = Plan[at++];
            if (keep != LeftOut)
                WriteItem(keep, Owner, item);
        }
    };
    writeItems(TopOwner, TopItems);
    AfterTop();
    QList<int> placed(Folders.size(), -1);
    for (int i = 0; i < Folders.size(); ++i) {
        const QList<Item>& items = Folders[i].*ItemsOf;
        const int id = WriteFolder(i, placed);
        if (id == LeftOut) {
            at += int(items.size());
            continue;
        }
        placed[i] = id;
        writeItems(id, items);
    }
}

} // namespace

namespace {

// What links lead into: each item with its number (a unit's below its subject) and its text.
const QString UnitPlaces = QStringLiteral("select id, localnum as fullnum, name from KRV3_EX_ROOTDES(?of)");
const QString ResultPlaces = QStringLiteral("select id, fullnum, name from KRV3_EX_SETVPTGPLACES(?of)");
const QString CorePlaces = QStringLiteral("select id, fullnum, name from KRV3_EX_COREPLACES(?of)");
const QString TargetPlaces = QStringLiteral("select id, fullnum, name from KRV3_EX_VTGPLACES");

// Numbers are compared as the engine compares texts: trailing blanks do not count.
QString engineNumber(const QString& FullNum)
{
    qsizetype n = FullNum.size();
    while (n > 0 && FullNum.at(n - 1) == QLatin1Char(' '))
        --n;
    return FullNum.left(n);
}

} // namespace

const ExchangePlaces& TdmXML::placesOf(const QString& Sql, const QVariant& Of)
{
    const QString key = Sql + QLatin1Char('\n') + Of.toString();
    auto items = m_numbered.constFind(key);
    if (items == m_numbered.cend()) {
        ExchangePlaces read;
        qw::SqlCommand& q = dmKrv3->Statement(Sql);
        q.clearParams();
        if (Of.isValid())
            q.setParam(QStringLiteral("of"), Of);
        for (q.execQuery(); !q.eof(); q.next()) {
            if (isNull(q, "fullnum"))
                continue;
            const int id = intField(q, "id");
            const QString num = engineNumber(textField(q, "fullnum"));
            const QString name = textField(q, "name");
            if (!read.ByNum.contains(num))  // the lowest identifier of a number comes first
                read.ByNum.insert(num, id);
            read.ById.insert(id, {num, name});
            read.ByName[name].append(id);
        }
        q.close();
        items = m_numbered.insert(key, read);
    }
    return *items;
}

int TdmXML::itemByNumber(const QString& Sql, const QVariant& Of, const QString& FullNum)
{
    return placesOf(Sql, Of).ByNum.value(engineNumber(FullNum), -1);
}

int TdmXML::unitByNumber(int RootID, const QString& FullNum)
{
    return itemByNumber(UnitPlaces, RootID, localNumber(FullNum));
}

int TdmXML::resultByNumber(int SubjectID, const QString& FullNum)
{
    return itemByNumber(ResultPlaces, SubjectID, FullNum);
}

int TdmXML::setSubjectNamed(const QString& SubjectName, const QString& MPName)
{
    const QString key = SubjectName + QLatin1Char('\n') + (MPName.isEmpty() ? QStringLiteral("-") : QLatin1Char('+') + MPName);
    auto subject = m_setSubjects.constFind(key);
    if (subject == m_setSubjects.cend())
        subject = m_setSubjects.insert(
            key, lookupId(QStringLiteral("select subjectid as id from KRV3_EX_FINDVPTGSET(?subjectname, ?mpname)"),
                          [&](qw::SqlCommand& c) {
                              c.setParam(QStringLiteral("subjectname"), SubjectName);
                              c.setParam(QStringLiteral("mpname"), MPName.isEmpty() ? QVariant() : QVariant(MPName));
                          }));
    return *subject;
}

int TdmXML::coreByNumber(const QString& CoreSubjectName, const QString& FullNum)
{
    return itemByNumber(CorePlaces, CoreSubjectName, FullNum);
}

int TdmXML::targetByNumber(const QString& FullNum)
{
    return itemByNumber(TargetPlaces, QVariant(), FullNum);
}

void TdmXML::forgetNumbers()
{
    m_numbered.clear();
    m_setSubjects.clear();
}

QList<int> TdmXML::rootsNamed(const QString& SubjectName, int RootType, const QVariant& System)
{
    QList<int> roots;
    qw::SqlCommand& q = dmKrv3->Statement(
        QStringLiteral("select ID as id from KRV3_EDUTREE where PARENTID is null and ITEMTYPE = ?roottype and "
                       "NAME = ?subjectname and (METAPROGRAMID = ?metaprogramid or ?anysystem = 1) order by ID"));
    q.clearParams();
    q.setParam(QStringLiteral("roottype"), RootType);
    q.setParam(QStringLiteral("subjectname"), SubjectName);
    q.setParam(QStringLiteral("metaprogramid"), System);
    q.setParam(QStringLiteral("anysystem"), System.isNull() ? 1 : 0);
    for (q.execQuery(); !q.eof(); q.next())
        roots.append(intField(q, "id"));
    q.close();
    return roots;
}

QList<int> TdmXML::unitsNamed(const QString& SubjectName, int RootType, const QVariant& System, const QString& FullNum)
{
    QList<int> out;
    for (int root : rootsNamed(SubjectName, RootType, System)) {
        const int id = unitByNumber(root, FullNum);
        if (id >= 0)
            out.append(id);
    }
    return out;
}

// A hand-edited or merged file may name a parent that comes later: the folders are put
// parents first, each child right after its parent's earlier part of the file, so that the
// import's reading (a parent is the nearest earlier folder that fits) finds it. A file in
// order stays as it is. A child names its parent by ParentKey (empty: the top), a folder
// answers to each of its Keys; IsParent(child, candidate) sorts out candidates of one key.
// The nearest earlier candidate is the parent, else the first later one.
template <class Folder>
void putParentsFirst(QList<Folder>& Folders, const std::function<QStringList(const Folder&)>& Keys,
                     const std::function<QString(const Folder&)>& ParentKey,
                     const std::function<bool(const Folder&, const Folder&)>& IsParent)
{
    const qsizetype n = Folders.size();
    QHash<QString, QList<qsizetype>> byKey;  // in file order
    for (qsizetype i = 0; i < n; ++i)
        for (const QString& k : Keys(Folders[i]))
            if (!k.isEmpty())
                byKey[k].append(i);
    QList<qsizetype> parent(n, -1);
    bool inOrder = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QString key = ParentKey(Folders[i]);
        if (key.isEmpty())
            continue;
        const QList<qsizetype> candidates = byKey.value(key);
        const auto later = std::upper_bound(candidates.cbegin(), candidates.cend(), i);
        for (auto c = later; c != candidates.cbegin() && parent[i] < 0;)
            if (--c, *c != i && IsParent(Folders[i], Folders[*c]))
                parent[i] = *c;
        for (auto c = later; c != candidates.cend() && parent[i] < 0; ++c)
            if (IsParent(Folders[i], Folders[*c])) {
                parent[i] = *c;
                inOrder = false;
            }
    }
    if (inOrder)
        return;
    // Each folder after its unplaced ancestors, nearest last; a chain of parents may be as
    // long as the file, so it is walked, not recursed. A loop of parents is placed as the
    // file has it (the import then finds no parent for it and says so).
    QList<qsizetype> order;
    order.reserve(n);
    QList<char> placed(n, 0);
    QList<qsizetype> chain;
    for (qsizetype i = 0; i < n; ++i) {
        chain.clear();
        for (qsizetype a = i; a >= 0 && !placed[a]; a = parent[a]) {
            placed[a] = 1;
            chain.append(a);
        }
        for (auto a = chain.crbegin(); a != chain.crend(); ++a)
            order.append(*a);
    }
    QList<Folder> sorted;
    sorted.reserve(n);
    for (qsizetype i : std::as_const(order))
        sorted.append(std::move(Folders[i]));
    Folders = std::move(sorted);
}

// What a replacing import of a subject's content does with the target's rows.
struct TdmXML::SubjectPlan {
    struct Para {
        bool Placed = false;
        int Parent = -1;      // -1 the subject, else an earlier section of the file
        int ParentType = 1;   // node type of the parent
        int Keep = -1;        // the target's section it becomes, -1 for a new one
        bool Untouched = false;  // Keep stays as stored (the file's row cannot be written here)
    };
    QList<Para> Paras;
    QList<int> Units;         // per unit of the file in reading order: kept id, -1 new, or LeftOut
    QSet<int> UntouchedUnits; // kept units that stay as stored (the file's row cannot be written here)
    QList<int> DropUnits;
    QList<int> DropParas;
    Losses Lost;
    QList<std::pair<int, QString>> Renamed;  // kept units that take the file's other content
    QHash<int, krv3x::SubjectDE> StoredUnits; // the target's units as read, by id
    QHash<int, krv3x::SubjectPara> StoredParas; // the target's sections as read, by id (no units)
};

struct TdmXML::VptgPlan {
    QList<int> Folders;       // per folder: kept id, -1 new, or LeftOut
    QList<int> Results;       // per planned result in reading order: kept id, -1 new, or LeftOut
    QList<int> DropResults;
    QList<int> DropFolders;
    Losses Lost;
    QList<std::pair<int, QString>> Renamed;  // kept results that take the file's other content
    QHash<int, int> FolderLevels;            // per folder index: the level of inclusion to store
    QHash<int, krv3x::VptgFolder> StoredFolders;  // the target's folders as read, by id
    struct StoredResult {
        krv3x::Vptg Row;     // with its skills, in their order
        int Folder = -1;     // -1 the top of its group
    };
    QHash<int, StoredResult> StoredResults;  // the target's planned results as read, by id
};

QHash<QString, int> TdmXML::textLimits(const char* Table)
{
    QHash<QString, int> out;
    rows(m_outer,
         QStringLiteral("select trim(rf.RDB$FIELD_NAME) as name, f.RDB$CHARACTER_LENGTH as n from RDB$RELATION_FIELDS rf "
                        "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ?t "
                        "and f.RDB$CHARACTER_LENGTH is not null"),
         {{"t", QLatin1String(Table)}}, [&](qw::SqlCommand& q) { out.insert(textField(q, "name"), intField(q, "n")); });
    return out;
}

QSet<int> TdmXML::idsOf(const QString& Sql)
{
    QSet<int> out;
    rows(m_outer, Sql, {}, [&](qw::SqlCommand& q) { out.insert(intField(q, "id")); });
    return out;
}

void TdmXML::countLosses(Losses& Lost, const QList<std::pair<int, QString>>& Dropped, const QString& ItemsSql,
                         const QString& SubItemsSql, const QString& LinksSql, const QString& PairsSql, bool Changed)
{
    QSet<QString> pairs;  // a link between two dropped rows counts once
    // A statement of its own for each question, prepared once for all the rows: a file
    // that drops thousands of rows asks each of them the same four things.
    qw::SqlCommand itemsCmd(&dmKrv3->IBDatabase1, &dmKrv3->trnMain);
    qw::SqlCommand subItemsCmd(&dmKrv3->IBDatabase1, &dmKrv3->trnMain);
    qw::SqlCommand linksCmd(&dmKrv3->IBDatabase1, &dmKrv3->trnMain);
    qw::SqlCommand pairsCmd(&dmKrv3->IBDatabase1, &dmKrv3->trnMain);
    for (const auto& [id, label] : Dropped) {
        int items = 0;
        int links = 0;
        QStringList subItems;
        if (!ItemsSql.isEmpty())
            rows(itemsCmd, ItemsSql, {{"id", id}}, [&](qw::SqlCommand& q) { items += intField(q, "n"); });
        if (!SubItemsSql.isEmpty())
            rows(subItemsCmd, SubItemsSql, {{"id", id}},
                 [&](qw::SqlCommand& q) { subItems << QStringLiteral("«%1»").arg(textField(q, "name")); });
        rows(linksCmd, LinksSql, {{"id", id}}, [&](qw::SqlCommand& q) { links += intField(q, "n"); });
        rows(pairsCmd, PairsSql, {{"id", id}}, [&](qw::SqlCommand& q) {
            const QString key = QStringLiteral("%1:%2:%3").arg(intField(q, "t")).arg(intField(q, "a")).arg(intField(q, "b"));
            if (!pairs.contains(key)) {
                pairs.insert(key);
                ++links;
            }
        });
        if (items + links == 0)
            continue;
        (Changed ? Lost.ChangedThemeItems : Lost.ThemeItems) += items;
        (Changed ? Lost.ChangedSubItems : Lost.SubItems) += int(subItems.size());
        (Changed ? Lost.ChangedLinks : Lost.Links) += links;
        (Changed ? Lost.Changed : Lost.Items)
            << (subItems.isEmpty() ? label : QStringLiteral("%1, подпункты: %2").arg(label, subItems.join(QStringLiteral(", "))));
    }
}

QString TdmXML::LossesText(const Losses& Lost)
{
    QStringList lines;
    const auto list = [&](const QStringList& Items) {
        const int shown = qMin<int>(Items.size(), 5);
        for (int i = 0; i < shown; ++i)
            lines << QStringLiteral("  ") + Items[i];
        if (Items.size() > shown)
            lines << QStringLiteral("  и ещё %1").arg(Items.size() - shown);
    };
    // Only rows with references are counted, so nothing listed means nothing lost.
    if (!Lost.Items.isEmpty()) {
        lines << QStringLiteral("Вместе с элементами, которых нет в файле, будут удалены: "
                                "%1 элементов тематических планов (и %2 их подпунктов), %3 связей.")
                     .arg(Lost.ThemeItems)
                     .arg(Lost.SubItems)
                     .arg(Lost.Links)
              << QStringLiteral("Удаляемые элементы со ссылками и связями:");
        list(Lost.Items);
    }
    if (Lost.ChangedThemeItems + Lost.ChangedLinks > 0) {
        lines << QStringLiteral("Изменят смысл (элемент получит другой текст из файла): "
                                "%1 элементов тематических планов (и %2 их подпунктов), %3 связей.")
                     .arg(Lost.ChangedThemeItems)
                     .arg(Lost.ChangedSubItems)
                     .arg(Lost.ChangedLinks)
              << QStringLiteral("Элементы, содержание которых будет заменено:");
        list(Lost.Changed);
    }
    lines << QStringLiteral("Продолжить импорт?");
    return lines.join(QLatin1Char('\r'));
}

bool TdmXML::agreeToLosses(const Losses& Lost)
{
    return !hasLosses(Lost) || qw::Messages::askContinue(LossesText(Lost));
}

bool TdmXML::hasLosses(const Losses& Lost)
{
    return Lost.ThemeItems + Lost.Links + Lost.ChangedThemeItems + Lost.ChangedLinks > 0;
}

bool TdmXML::sameLosses(const Losses& A, const Losses& B)
{
    return A.ThemeItems == B.ThemeItems && A.SubItems == B.SubItems && A.Links == B.Links && A.Items == B.Items &&
           A.ChangedThemeItems == B.ChangedThemeItems && A.ChangedSubItems == B.ChangedSubItems &&
           A.ChangedLinks == B.ChangedLinks && A.Changed == B.Changed;
}

template <class Plan, class Doc>
bool TdmXML::agreeThenReadAgain(Plan& P, Doc& D, QStringList& Skipped, const std::function<Plan(QStringList&)>& Read,
                                const std::function<bool(const Plan&, const Plan&, Doc&)>& Settle)
{
    const bool asked = hasLosses(P.Lost);
    if (!agreeToLosses(P.Lost))
        return false;
    // Another workstation may have worked on the rows while the question was open: what it
    // was about is read again once it is answered. A kept row changed meanwhile is settled
    // as a checked write settles it, and losses that changed are asked again.
    while (asked) {
        QStringList again;
        Plan now = Read(again);
        const bool settled = Settle(P, now, D);
        const bool otherLosses = !sameLosses(P.Lost, now.Lost) && hasLosses(now.Lost);
        P = std::move(now);
        Skipped = again;
        if (settled)
            continue;  // planned again with what the user settled
        if (!otherLosses)
            break;
        if (!agreeToLosses(P.Lost))
            return false;
    }
    return true;
}

// Settles Edit, the kept row read as it was asked about and given as the file gives it,
// against the row now stored; gives the settled values.
QVariantMap TdmXML::settledAgainst(qw::RowEdit Edit, const QVariantMap& Stored)
{
    qw::settleConflict(Edit, Stored, &qw::askReplaceStored);
    return Edit.written();
}

bool TdmXML::settleKeptResults(const VptgPlan& Asked, const VptgPlan& Now, VptgSetFile& Doc)
{
    QList<Vptg*> results;  // in reading order, as the plans hold them
    for (Vptg& v : Doc.VPTGS)
        results.append(&v);
    for (VptgFolder& f : Doc.Folders)
        for (Vptg& v : f.VPTGS)
            results.append(&v);
    bool settled = false;
    for (int k = 0; k < results.size() && k < Now.Results.size(); ++k) {
        const int keep = Now.Results[k];
        if (keep <= 0 || !Asked.StoredResults.contains(keep) || !Now.StoredResults.contains(keep))
            continue;
        const Vptg& read = Asked.StoredResults[keep].Row;
        const Vptg& stored = Now.StoredResults[keep].Row;
        if (!resultEdit(read, stored).changes())
            continue;  // not changed elsewhere
        const QVariantMap now = settledAgainst(resultEdit(read, *results[k]), resultEdit(stored, stored).written());
        Vptg& v = *results[k];
        const Vptg was = v;
        v.Name = now.value(QStringLiteral("name")).toString();
        v.Num = now.value(QStringLiteral("num")).toInt();
        v.EduLevelID = now.value(QStringLiteral("edulevelid")).toInt();
        const QVariant blumm = now.value(QStringLiteral("blummid"));
        v.BlummID = blumm.isNull() ? std::nullopt : std::optional<int>(blumm.toInt());
        settled = settled || v.Name != was.Name || v.Num != was.Num || v.EduLevelID != was.EduLevelID ||
                  v.BlummID.value_or(-1) != was.BlummID.value_or(-1);
    }
    return settled;
}

bool TdmXML::settleKeptUnits(const SubjectPlan& Asked, const SubjectPlan& Now, SubjectFile& Doc)
{
    QList<SubjectDE*> units;  // in reading order, as the plans hold them
    for (SubjectDE& d : Doc.DEs)
        units.append(&d);
    for (SubjectPara& p : Doc.Paras)
        for (SubjectDE& d : p.DEs)
            units.append(&d);
    bool settled = false;
    for (int k = 0; k < units.size() && k < Now.Units.size(); ++k) {
        const int keep = Now.Units[k];
        if (keep <= 0 || Now.UntouchedUnits.contains(keep) || !Asked.StoredUnits.contains(keep) ||
            !Now.StoredUnits.contains(keep))
            continue;
        const SubjectDE& read = Asked.StoredUnits[keep];
        const SubjectDE& stored = Now.StoredUnits[keep];
        if (!unitEdit(read, stored).changes())
            continue;  // not changed elsewhere
        const QVariantMap now = settledAgainst(unitEdit(read, *units[k]), unitEdit(stored, stored).written());
        SubjectDE& d = *units[k];
        const SubjectDE was = d;
        d.Name = now.value(QStringLiteral("name")).toString();
        d.Num = now.value(QStringLiteral("num")).toInt();
        d.ParallelID = now.value(QStringLiteral("parallelid")).toInt();
        d.EduLevel = now.value(QStringLiteral("edulevelid")).toInt();
        settled = settled || d.Name != was.Name || d.Num != was.Num || std::max(d.ParallelID, 0) != std::max(was.ParallelID, 0) ||
                  d.EduLevel != was.EduLevel;
    }
    return settled;
}

bool TdmXML::agreeToOtherSubject(const QString& FileSubject, const QString& Target, const QString& Outcome)
{
    const QString outcome =
        Outcome.isEmpty() ? QStringLiteral("Содержимое предмета «%1» будет заменено содержимым файла.").arg(Target) : Outcome;
    return qw::Messages::askContinue(
        QStringLiteral("Файл содержит предмет «%1», а импорт выполняется в предмет «%2».\r%3 Продолжить импорт?")
            .arg(FileSubject, Target, outcome));
}

void TdmXML::readUnits(int SubjectID, QString& OwnNum, const std::function<void(qw::SqlCommand&)>& Para,
                       const std::function<void(int, const SubjectDE&)>& Unit)
{
    rows(m_outer, QStringLiteral("select fullnum from KRV3_EX_SUBJECT(?subjectid)"), {{"subjectid", SubjectID}},
         [&](qw::SqlCommand& q) { OwnNum = textField(q, "fullnum"); });
    QList<int> owners{SubjectID};
    rows(m_outer, QStringLiteral("select * from KRV3_EX_PARAS(?subjectid) order by deforder"),
         {{"subjectid", SubjectID}}, [&](qw::SqlCommand& q) {
             if (Para)
                 Para(q);
             owners.append(intField(q, "id"));
         });
    for (int owner : std::as_const(owners)) {
        QList<SubjectDE> des;
        exportDEs(owner, des);
        for (const SubjectDE& d : std::as_const(des))
            Unit(owner, d);
    }
}

TdmXML::SubjectPlan TdmXML::planSubject(int SubjectID, const SubjectFile& Doc, int FileSubjectID, QStringList& Skipped)
{
    SubjectPlan plan;
    QString ownNum;
    OldRows paras;
    OldRows units;
    QSet<int> parallels, levels, stages, types;
    inReadTransaction([&] {
        parallels = idsOf(QStringLiteral("select ID from KRV_PARALLELS"));
        types = idsOf(QStringLiteral("select ID from KRV3_DETYPES"));
        levels = idsOf(QStringLiteral("select ID from KRV_EDULEVELS"));
        stages = idsOf(QStringLiteral("select ID from KRV_EDUSTAGES"));
        readUnits(
            SubjectID, ownNum,
            [&](qw::SqlCommand& q) {
                OldRow r;
                r.ID = intField(q, "id");
                const QString num = textField(q, "fullnum");
                r.Key = belowSubject(num, ownNum);
                r.Parent = intField(q, "parentid");
                r.Name = textField(q, "name");
                r.Label = itemText(num, r.Name);
                paras.add(r);
                plan.StoredParas.insert(r.ID, paraRow(q));
            },
            [&](int Owner, const SubjectDE& d) {
                units.add({*d.ID, belowSubject(d.FullNum, ownNum), Owner, itemText(d.FullNum, d.Name), d.Name});
                plan.StoredUnits.insert(*d.ID, d);
            });
    });

    // Sections come after their parents. A file that names the parent by identifier is
    // read by it; an older one names it by full number, the nearest earlier section of that
    // number being the parent. A section numbered 0 has its parent's full number, so by
    // number it is never the parent of another section numbered 0. One that cannot be
    // placed is left out with everything below it, and so is one whose number its parent
    // has already (the database holds one section of a number per parent).
    plan.Paras.resize(Doc.Paras.size());
    for (int i = 0; i < Doc.Paras.size(); ++i) {
        const SubjectPara& p = Doc.Paras[i];
        SubjectPlan::Para& pp = plan.Paras[i];
        int parent = LeftOut;
        if (p.ParentID) {
            if (*p.ParentID == FileSubjectID)
                parent = -1;
            for (int j = i - 1; j >= 0 && parent == LeftOut; --j)
                if (Doc.Paras[j].ID == p.ParentID)
                    parent = plan.Paras[j].Placed ? j : LeftOut;
        } else if (p.ParentFullNum.toUpper() == Doc.FullNum.toUpper()) {
            parent = -1;
        } else {
            for (int j = i - 1; j >= 0; --j) {
                if (Doc.Paras[j].FullNum == p.ParentFullNum && !(p.Num == 0 && Doc.Paras[j].Num == 0)) {
                    parent = plan.Paras[j].Placed ? j : LeftOut;
                    break;
                }
            }
        }
        const QString what = QStringLiteral("раздел %1 (%2 ед.)").arg(itemText(p.FullNum, p.Name)).arg(p.DEs.size());
        if (parent == LeftOut) {
            Skipped << QStringLiteral("%1: нет родительского раздела «%2»").arg(what, p.ParentFullNum);
            continue;
        }
        int twin = -1;
        for (int j = 0; j < i && twin < 0; ++j)
            if (plan.Paras[j].Placed && plan.Paras[j].Parent == parent && Doc.Paras[j].Num == p.Num)
                twin = j;
        if (twin >= 0) {
            Skipped << QStringLiteral("%1: у родителя уже есть раздел с номером %2 (%3)")
                           .arg(what)
                           .arg(p.Num)
                           .arg(itemText(Doc.Paras[twin].FullNum, Doc.Paras[twin].Name));
            continue;
        }
        QString why;
        if (!stages.contains(p.EduStage))
            why = QStringLiteral("в базе нет ступени образования %1").arg(p.EduStage);
        else if (!levels.contains(p.EduLevel))
            why = QStringLiteral("в базе нет уровня включения %1").arg(p.EduLevel);
        // The same number under the same section: the section stays what it was.
        const int oldParent = parent < 0 ? SubjectID : plan.Paras[parent].Keep;
        const int keep = oldParent > 0 ? paras.take(belowSubject(p.FullNum, Doc.FullNum),
                                                    [&](const OldRow& r) { return r.Parent == oldParent; })
                                       : -1;
        if (!why.isEmpty() && keep < 0) {
            Skipped << QStringLiteral("%1: %2").arg(what, why);
            continue;
        }
        // A section the file holds but this database cannot take as the file has it stays as
        // stored, and what the file has under it is imported under it: it is never deleted
        // for being in a file this database cannot read whole.
        if (!why.isEmpty()) {
            Skipped << QStringLiteral("раздел %1: %2; раздел оставлен как был").arg(itemText(p.FullNum, p.Name), why);
            pp.Untouched = true;
        }
        pp.Placed = true;
        pp.Parent = parent;
        pp.ParentType = parent < 0 ? 1 : plan.Paras[parent].ParentType + 1;
        pp.Keep = keep;
    }

    // A unit stays what it was only under the same parent: a kept row never moves. Within
    // it, a kept unit follows its content (matchByContent).
    QList<Wanted> wanted;
    QList<qsizetype> places;  // where each wanted unit stands in plan.Units
    QMap<qsizetype, QString> leftOut;  // units not written, by place, with why
    const auto planUnits = [&](const QList<SubjectDE>& DEs, bool OwnerPlaced, int OldOwner) {
        for (const SubjectDE& d : DEs) {
            if (!OwnerPlaced) {
                plan.Units.append(LeftOut);
                continue;
            }
            QString why;
            // a unit without a parallel is written as 0
            if (d.ParallelID > 0 && !parallels.contains(d.ParallelID))
                why = QStringLiteral("в базе нет параллели %1").arg(d.ParallelID);
            else if (!levels.contains(d.EduLevel))
                why = QStringLiteral("в базе нет уровня включения %1").arg(d.EduLevel);
            else if (d.DEType && !types.contains(*d.DEType))
                why = QStringLiteral("в базе нет типа единицы %1").arg(*d.DEType);
            // A unit this database cannot take as the file has it is not written; its stored
            // row, when it has one, stays as it is.
            if (!why.isEmpty())
                leftOut.insert(plan.Units.size(), QStringLiteral("единица %1: %2").arg(itemText(d.FullNum, d.Name), why));
            plan.Units.append(why.isEmpty() ? -1 : LeftOut);
            if (OldOwner > 0) {
                places.append(plan.Units.size() - 1);
                wanted.append({belowSubject(d.FullNum, Doc.FullNum), d.Name,
                               [OldOwner](const OldRow& r) { return r.Parent == OldOwner; }});
            }
        }
    };
    planUnits(Doc.DEs, true, SubjectID);
    for (int i = 0; i < Doc.Paras.size(); ++i)
        planUnits(Doc.Paras[i].DEs, plan.Paras[i].Placed, plan.Paras[i].Keep);
    const QList<int> kept = matchByContent(units, wanted);
    for (int i = 0; i < kept.size(); ++i) {
        if (leftOut.contains(places[i])) {
            if (kept[i] > 0) {
                leftOut[places[i]] += QStringLiteral("; единица оставлена как была");
                plan.Units[places[i]] = kept[i];
                plan.UntouchedUnits.insert(kept[i]);
            }
            continue;
        }
        plan.Units[places[i]] = kept[i];
        // an edited text: what refers to the unit will mean the file's text
        if (kept[i] > 0 && units.byId(kept[i])->Name != wanted[i].Name)
            plan.Renamed.append({kept[i], units.byId(kept[i])->Label});
    }

    Skipped += leftOut.values();
    const auto dropUnits = units.left();
    for (const auto& r : dropUnits)
        plan.DropUnits.append(r.first);
    for (const auto& r : paras.left())
        plan.DropParas.append(r.first);
    if (!dropUnits.isEmpty() || !plan.Renamed.isEmpty()) {
        inReadTransaction([&] {
            for (const bool changed : {false, true})
                countLosses(plan.Lost, changed ? plan.Renamed : dropUnits,
                            QStringLiteral("select count(*) as n from KRV_THEMEITEMS where DEID = :id"),
                            QStringLiteral("select s.NAME as name from KRV_THEMESUBITEMS s join KRV_THEMEITEMS i on "
                                           "i.ITEMID = s.ITEMID where i.DEID = :id order by i.ITEMID, s.NUM, s.ID"),
                            QStringLiteral("select (select count(*) from KRV3_DE_VPTGLINKS where DEID = :id) + "
                                           "(select count(*) from KRV3_DE_CORELINKS where DEID = :id) as n from RDB$DATABASE"),
                            QStringLiteral("select 0 as t, DEID as a, DEIDLINK as b from KRV3_DE_DELINKS "
                                           "where DEID = :id or DEIDLINK = :id "
                                           "union all select 1, DEID, BASEDEID from KRV3_MP_DELINKS "
                                           "where DEID = :id or BASEDEID = :id"),
                            changed);
        });
    }
    return plan;
}

TdmXML::ImportResult TdmXML::ImportSubject(int SubjectID)
{
    ImportResult result;
    const QString path = chooseFile(false);
    if (path.isEmpty())
        return result;
    ReadReport report;
    SubjectFile doc = loadSubject(path, report);
    putParentsFirst<SubjectPara>(
        doc.Paras,
        [](const SubjectPara& p) {
            return QStringList{p.ID ? QStringLiteral("id %1").arg(*p.ID) : QString(), QStringLiteral("num ") + p.FullNum};
        },
        [&](const SubjectPara& Child) {
            if (Child.ParentID)
                return *Child.ParentID == doc.ID ? QString() : QStringLiteral("id %1").arg(*Child.ParentID);
            return Child.ParentFullNum.toUpper() == doc.FullNum.toUpper() ? QString()
                                                                          : QStringLiteral("num ") + Child.ParentFullNum;
        },
        // a section numbered 0 has its parent's full number
        [](const SubjectPara& Child, const SubjectPara& p) { return Child.ParentID || !(Child.Num == 0 && p.Num == 0); });
    {
        QHash<QString, int> sections, units;
        inReadTransaction([&] {
            sections = textLimits("KRV3_EDUTREE");
            units = textLimits("KRV3_DE");
        });
        OnceEach once;
        const auto checkUnits = [&](const QList<SubjectDE>& List, int Owner) {
            for (const SubjectDE& d : List) {
                const QString item = QStringLiteral("единица «%1 %2»").arg(d.FullNum, shortText(d.Name));
                once.check(QStringLiteral("%1\n%2\n%3").arg(Owner).arg(d.FullNum, d.Name), item);
                checkLength(units, "NAME", d.Name, item, "Название");
            }
        };
        checkUnits(doc.DEs, -1);
        for (int i = 0; i < doc.Paras.size(); ++i) {
            const SubjectPara& p = doc.Paras[i];
            const QString item = QStringLiteral("раздел «%1 %2»").arg(p.FullNum, shortText(p.Name));
            once.check(QStringLiteral("раздел\n%1\n%2\n%3").arg(p.ParentFullNum, p.FullNum, p.Name), item);
            checkLength(sections, "NAME", p.Name, item, "Название");
            checkUnits(p.DEs, i);
        }
    }
    const QString fileSubject = doc.Name;  // the dialog lets the user edit the name
    const int fileSubjectID = doc.ID;
    frmKrv3ImportSubject->LoadLookups();
    frmKrv3ImportSubject->SetSubject(doc);
    if (frmKrv3ImportSubject->exec() != QDialog::Accepted)
        return result;
    const TfrmKrv3ImportSubject& dlg = *frmKrv3ImportSubject;
    doc = dlg.Subject();
    doc.ID = SubjectID;  // from here on the root means the target subject

    // The target as it is: its name, its system (links to other subjects of a system are
    // looked for in the target's own one, the file's system identifier belongs to the
    // database it came from) and the subject of the exemplary programme it is linked with.
    QString target;
    std::optional<int> ownSystem;
    std::optional<int> ownSbjLink;
    bool sbjLinkKnown = false;
    inReadTransaction([&] {
        rows(m_outer, QStringLiteral("select * from KRV3_EX_SUBJECT(?subjectid)"), {{"subjectid", SubjectID}},
             [&](qw::SqlCommand& q) {
                 target = textField(q, "name");
                 ownSystem = optIntField(q, "mpid");
                 ownSbjLink = optIntField(q, "sbjlinkid");
             });
        if (doc.SbjLinkID)
            rows(m_outer,
                 QStringLiteral("select ID from KRV3_EDUTREE where ID = ?id and PARENTID is null and METAPROGRAMID = 1"),
                 {{"id", *doc.SbjLinkID}}, [&](qw::SqlCommand&) { sbjLinkKnown = true; });
    });
    // A file of another subject replaces the target's rows with content of another meaning:
    // the user says so first, by name, before anything is written.
    const bool otherSubject = doc.HasRow && fileSubject != target;
    if (otherSubject && !agreeToOtherSubject(fileSubject, target))
        return ImportResult();

    const bool content = dlg.cbImportDE->isChecked();
    SubjectPlan plan;
    if (content) {
        QStringList skipped;
        plan = planSubject(SubjectID, doc, fileSubjectID, skipped);
        if (!agreeThenReadAgain<SubjectPlan, SubjectFile>(
                plan, doc, skipped, [&](QStringList& Skipped) { return planSubject(SubjectID, doc, fileSubjectID, Skipped); },
                &TdmXML::settleKeptUnits))
            return ImportResult();
        result.Skipped += skipped;
    }
    // The links to the exemplary programme name units of the file's linked subject: they
    // replace the target's only when that subject is here and is the one the target is
    // linked with (or the target has none); otherwise the target's links stay.
    bool sbjLinks = dlg.cbImportSbjLinks->isChecked() && dlg.cbSbjLink->currentIndex() >= 0 && doc.SbjLinkID;
    if (sbjLinks && !sbjLinkKnown) {
        result.Skipped << QStringLiteral("связи с примерной программой: в базе нет предмета примерной программы %1 «%2», "
                                         "связи предмета оставлены как были")
                              .arg(*doc.SbjLinkID)
                              .arg(doc.SbjLinkName);
        sbjLinks = false;
    } else if (sbjLinks && ownSbjLink && *ownSbjLink != *doc.SbjLinkID) {
        result.Skipped << QStringLiteral("связи с примерной программой: предмет связан с другим предметом примерной "
                                         "программы, чем «%1» из файла; связи предмета оставлены как были")
                              .arg(doc.SbjLinkName);
        sbjLinks = false;
    }

    // What links lead into is read as this import's writes leave it, and not kept past it.
    forgetNumbers();
    const auto forget = qScopeGuard([this] { forgetNumbers(); });
    ProgressScope progress(QStringLiteral("Импорт предмета..."), 8);
    const auto bindSubject = [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("subjectid"), SubjectID); };
    QString writing;  // the file's item being written, for the message of a write that fails
    writeNaming(writing, [&] {
        QHash<QString, QList<int>> units;  // full number in the file -> units in the target
        if (content) {
            // Rows the file brings again are updated in place; the others go first, so
            // that nothing new meets an old row's number.
            deleteRows("execute procedure KRV3_EX_DROPDE(?owner, ?id)", SubjectID, plan.DropUnits);
            writeInReadingOrder(
                SubjectID, doc.DEs, doc.Paras, &SubjectPara::DEs, plan.Units,
                [&](int i, const QList<int>& placed) {
                    const SubjectPara& p = doc.Paras[i];
                    const SubjectPlan::Para& pp = plan.Paras[i];
                    if (!pp.Placed)
                        return LeftOut;
                    T3SubjectItem s;
                    s.ID = pp.Keep;
                    s.OwnerID = pp.Parent < 0 ? SubjectID : placed[pp.Parent];
                    s.Num = p.Num;
                    s.Name = p.Name;
                    s.EduLevelID = p.EduLevel;
                    s.EduStage = p.EduStage;
                    writing = QStringLiteral("раздел %1").arg(itemText(p.FullNum, p.Name));
                    if (pp.Untouched || (pp.Keep > 0 && sameSection(plan.StoredParas.value(pp.Keep), p)))
                        return s.ID;
                    QString err;
                    check(pp.Keep > 0 ? dmKrv3->UpdateFolder(s, pp.ParentType + 1, err)
                                      : dmKrv3->CreateFolder(s, pp.ParentType, err),
                          err);
                    return s.ID;
                },
                [&](int keep, int ParentID, const SubjectDE& d) {
                    T3SubjectItem item;
                    item.ID = keep;
                    item.Num = d.Num;
                    item.Name = d.Name;
                    item.EduLevelID = d.EduLevel;
                    item.DEParallelID = d.ParallelID;
                    item.DETypeID = d.DEType.value_or(0);
                    item.OwnerID = ParentID;
                    writing = QStringLiteral("единица %1").arg(itemText(d.FullNum, d.Name));
                    if (keep < 0) {
                        item.ID = addUnit(SubjectID, item);
                    } else if (!plan.UntouchedUnits.contains(keep) && !sameUnit(plan.StoredUnits.value(keep), d)) {
                        // Through the units' checked write: what the file changes, only while
                        // the unit is still as read.
                        const SubjectDE& stored = plan.StoredUnits[keep];
                        const qw::RowEdit edit = unitEdit(stored, d);
                        if (edit.changes()) {
                            qw::SqlCommand& q = dmKrv3->Statement(QStringLiteral(
                                "execute procedure KRV_U_DE_ITEMS(:id, :name, :old_name, :num, :old_num, :parallelid, "
                                ":old_parallelid, :edulevelid, :old_edulevelid)"));
                            const qw::CheckedRun run =
                                qw::runChecked(q, [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("id"), keep); }, edit);
                            if (run.conflict != 0)
                                throw qw::DbError(QStringLiteral("единица изменена или удалена на другом рабочем месте "
                                                                 "во время импорта; повторите импорт"));
                        }
                        // the unit's type, which that write leaves alone
                        if (d.DEType.value_or(0) > 0 && stored.DEType != d.DEType) {
                            QString err;
                            check(dmKrv3->IUDEItems(item, false, err), err);
                        }
                    }
                    // Links name a unit by its full number; units that share one cannot be
                    // told apart by it.
                    units[d.FullNum].append(item.ID);
                },
                [&] { progress.StepIt(); });
            writing.clear();
            deleteRows("execute procedure KRV3_EX_DROPPARA(?owner, ?id)", SubjectID, plan.DropParas);
        }

        // The subject's own end of a link: the units written just now, or, when the content
        // stays, the target's unit the file's unit is (by content, as a replacing import
        // keeps its units).
        const OwnEnds ownEnds =
            content ? OwnEnds()
                    : ownByContent(placesOf(UnitPlaces, SubjectID), fileItems(doc.DEs, doc.Paras, &SubjectPara::DEs, &localNumber));
        const auto ownUnits = [&](const QString& FullNum, LinkEnds& e) {
            if (content)
                return units.value(FullNum);
            if (e.Unsure.isEmpty())
                e.Unsure = ownEnds.Unsure.value(FullNum);
            return ownEnds.Items.value(FullNum);
        };
        const QString sharedUnits = QStringLiteral("единиц файла");
        LinkSet deLinks;
        // Far(link, ends) gives the far end's candidates and may say why they are unsure; for
        // a link into a tree found by number it also says in farGroup which tree (Tree's
        // group) that is, and the far end's number as that tree is numbered.
        std::optional<std::pair<QString, QString>> farGroup;
        const auto stage = [&](bool on, const char* deleteProc, DELinkKind kind, const LinkTable& table,
                               const std::function<QList<int>(const DELink&, LinkEnds&)>& far,
                               const std::function<bool(int, int, QString&)>& write, bool unorderedDE,
                               const FarTree* tree) {
            progress.StepIt();
            if (!on)
                return;
            QList<LinkEnds> links;
            QList<FarLink> farLinks;
            for (const DELink& l : std::as_const(doc.Links)) {
                if (l.Kind != kind)
                    continue;
                LinkEnds e;
                e.What = l.SubjectName.isEmpty()
                             ? QStringLiteral("связь %1 — «%2»").arg(l.DENum, l.LinkedNum)
                             : QStringLiteral("связь %1 — «%2» («%3»)").arg(l.DENum, l.LinkedNum, l.SubjectName);
                QList<int> mine = ownUnits(l.DENum, e);
                if (mine.size() > 1)
                    e.Unsure = sharedNumber(l.DENum, sharedUnits);
                farGroup.reset();
                QList<int> other = far(l, e);
                if (tree && farGroup && mine.size() == 1)
                    farLinks.append({int(links.size()), mine[0], farGroup->first, farGroup->second, l.LinkedName, other,
                                     l.FromFar});
                // A link inside the subject is stored from DENum's unit when IsInLink is 1,
                // from LinkedDENum's otherwise; a link to another subject keeps the end it
                // is stored from.
                if ((kind == DELinkKind::DE && l.IsInLink != 1) || l.FromFar)
                    std::swap(mine, other);
                e.A = mine;
                e.B = other;
                links.append(e);
            }
            if (tree)
                followStoredEnds(farLinks, links, *tree);
            writeLinkKind(
                links, table,
                [&] {
                    execImport(QStringLiteral("execute procedure %1(?subjectid)").arg(QLatin1String(deleteProc)),
                               bindSubject);
                },
                write, unorderedDE ? &deLinks : nullptr, unorderedDE, result.Skipped, writing);
        };
        const auto deDe = [](int a, int b, QString& e) { return dmKrv3->AddDEDELink(a, b, e); };
        constexpr LinkTable deTable{"KRV3_DE_DELINKS", "DEID", "DEIDLINK"};
        // The far end of a link to another subject or programme. A file of this version names
        // it for sure; an older one says neither the far end's system nor the stored
        // direction: the link stays as stored when it is, and when several units may be
        // meant and none is linked, it is left out.
        const auto outer = [&](const DELink& l, LinkEnds& e, int rootType, const QVariant& system) {
            const QList<int> found = unitsNamed(l.SubjectName, rootType, system, l.LinkedNum);
            e.EitherWay = true;
            if (found.size() > 1 && e.Unsure.isEmpty()) {
                e.Unsure = QStringLiteral("файл прежней версии не называет систему предмета «%1», а единиц с этим номером "
                                          "в базе несколько")
                               .arg(l.SubjectName);
                e.ListKept = false;
            }
            return found;
        };

        // Links into other subjects and programmes: their stored far ends with each end's
        // subject or programme (KRV3_EX_ALLDELINKS names them), read once per unit.
        struct StoredOuter {
            FarEnd End;
            FarRoot Root;
        };
        QHash<int, QList<StoredOuter>> storedOuter;
        QHash<QString, FarRoot> outerRoots;  // by the group of the links into it
        const auto outerGroup = [&](const FarRoot& Root) {
            const QString key = QStringLiteral("%1\n%2\n%3")
                                    .arg(Root.RootType)
                                    .arg(Root.System.isNull() ? QStringLiteral("-") : Root.System.toString(), Root.Name);
            outerRoots.insert(key, Root);
            return key;
        };
        FarTree outerTree;
        outerTree.EitherWay = true;
        outerTree.Stored = [&](const FarLink& l) {
            auto at = storedOuter.find(l.Own);
            if (at == storedOuter.end()) {
                QList<StoredOuter> ends;
                qw::SqlCommand& q = dmKrv3->Statement(QStringLiteral(
                    "select a.LINKID as id, a.LINKFULLNUM as fullnum, d.NAME as name, r.NAME as rootname, "
                    "r.ITEMTYPE as roottype, r.METAPROGRAMID as mpid from KRV3_EX_ALLDELINKS(?deid) a "
                    "join KRV3_DE d on d.ID = a.LINKID join KRV3_EDUTREE t on t.ID = d.TREEID "
                    "join KRV3_EDUTREE r on r.ID = t.ROOTID where a.LINKTYPE >= 5"));
                q.clearParams();
                q.setParam(QStringLiteral("deid"), l.Own);
                for (q.execQuery(); !q.eof(); q.next()) {
                    const std::optional<int> system = optIntField(q, "mpid");
                    const QString num = textField(q, "fullnum");
                    const QString name = textField(q, "name");
                    ends.append({{intField(q, "id"), localNumber(num), name, itemText(num, name)},
                                 {textField(q, "rootname"), intField(q, "roottype"),
                                  system ? QVariant(*system) : QVariant()}});
                }
                q.close();
                at = storedOuter.insert(l.Own, ends);
            }
            const FarRoot root = outerRoots.value(l.Group);
            QList<FarEnd> out;
            for (const StoredOuter& s : std::as_const(*at))
                if (s.Root.Name == root.Name && s.Root.RootType == root.RootType &&
                    (root.System.isNull() || s.Root.System == root.System))
                    out.append(s.End);
            return out;
        };
        outerTree.NameOf = [](const FarLink&, int DE) {
            qw::SqlCommand& q = dmKrv3->Statement(QStringLiteral("select NAME as name from KRV3_DE where ID = ?id"));
            q.clearParams();
            q.setParam(QStringLiteral("id"), DE);
            q.execQuery();
            const QString name = q.eof() ? QString() : textField(q, "name");
            q.close();
            return name;
        };
        outerTree.Named = [&](const FarLink& l, const QString& Name) {
            const FarRoot root = outerRoots.value(l.Group);
            QList<int> out;
            for (int r : rootsNamed(root.Name, root.RootType, root.System))
                out += placesOf(UnitPlaces, r).ByName.value(Name);
            return out;
        };

        stage(content, "KRV3_DELETEALL_DE_DELINKS", DELinkKind::DE, deTable,
              [&](const DELink& l, LinkEnds& e) {
                  const QList<int> far = units.value(l.LinkedNum);
                  if (far.size() > 1 && e.Unsure.isEmpty())
                      e.Unsure = sharedNumber(l.LinkedNum, sharedUnits);
                  return far;
              },
              deDe, true, nullptr);
        constexpr LinkTable coreTable{"KRV3_DE_CORELINKS", "DEID", "COREID"};
        const FarTree coreTree = numberedTree(
            coreTable, [&](const FarLink& l) -> const ExchangePlaces& { return placesOf(CorePlaces, l.Group); });
        stage(dlg.cbImportCoreLinks->isChecked(), "KRV3_DELETEALL_DE_CORELINKS", DELinkKind::CoreDE, coreTable,
              [&](const DELink& l, LinkEnds&) {
                  farGroup = {l.SubjectName, engineNumber(l.LinkedNum)};
                  return oneOrNone(coreByNumber(l.SubjectName, l.LinkedNum));
              },
              [](int de, int core, QString& e) { return dmKrv3->AddDECoreLink(de, core, e); }, false, &coreTree);
        constexpr LinkTable resultTable{"KRV3_DE_VPTGLINKS", "DEID", "VPTGID"};
        const FarTree resultTree = numberedTree(
            resultTable, [&](const FarLink&) -> const ExchangePlaces& { return placesOf(ResultPlaces, SubjectID); });
        stage(dlg.cbImportVPTGLinks->isChecked(), "KRV3_DELETEALL_DE_VPTGLINKS", DELinkKind::VPTG, resultTable,
              [&](const DELink& l, LinkEnds&) {
                  farGroup = {QString(), engineNumber(l.LinkedNum)};
                  return oneOrNone(resultByNumber(SubjectID, l.LinkedNum));
              },
              [](int de, int vptg, QString& e) { return dmKrv3->AddDEVPTGLink(de, vptg, e); }, false, &resultTree);
        constexpr LinkTable baseTable{"KRV3_MP_DELINKS", "DEID", "BASEDEID"};
        const FarTree baseTree = numberedTree(baseTable, [&](const FarLink&) -> const ExchangePlaces& {
            return placesOf(UnitPlaces, doc.SbjLinkID.value_or(-1));
        });
        stage(sbjLinks, "KRV3_DELETEALL_DE_BASEDELINKS", DELinkKind::Sbj, baseTable,
              [&](const DELink& l, LinkEnds&) {
                  farGroup = {QString(), engineNumber(localNumber(l.LinkedNum))};
                  return oneOrNone(unitByNumber(*doc.SbjLinkID, l.LinkedNum));
              },
              [](int de, int base, QString& e) { return dmKrv3->AddMpSbjSbjLink(de, base, e); }, false, &baseTree);
        stage(dlg.cbImportEXLinks->isChecked(), "KRV3_DELETEALL_DE_EXDELINKS", DELinkKind::EXDE, deTable,
              [&](const DELink& l, LinkEnds& e) {
                  // Other subjects of the file's own system are looked for in the target's
                  // system; a far end in another system (always so for a programme, which
                  // is in none) in the system of the name the file gives for it.
                  const int type = doc.MPType.value_or(0);
                  QVariant system = type == 1 && ownSystem ? QVariant(*ownSystem) : type == 2 ? QVariant(1) : QVariant();
                  if (!l.MPName.isEmpty() && l.MPName != doc.MPName) {
                      const int found = lookupId(QStringLiteral("select id from KRV3_EX_FINDMP(?mpname)"),
                                                 [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("mpname"), l.MPName); });
                      if (found < 0)
                          return QList<int>();
                      system = found;
                  }
                  farGroup = {outerGroup(FarRoot{l.SubjectName, 1, system}), localNumber(l.LinkedNum)};
                  if (!l.Stated)
                      return outer(l, e, 1, system);
                  // the first subject of that name that has the number
                  return unitsNamed(l.SubjectName, 1, system, l.LinkedNum).mid(0, 1);
              },
              deDe, true, &outerTree);
        stage(dlg.cbImportIntrLinks->isChecked(), "KRV3_DELETEALL_DE_INTERDELINKS", DELinkKind::IntrDE, deTable,
              [&](const DELink& l, LinkEnds& e) {
                  farGroup = {outerGroup(FarRoot{l.SubjectName, 27, QVariant()}), localNumber(l.LinkedNum)};
                  if (!l.Stated)
                      return outer(l, e, 27, QVariant());
                  return unitsNamed(l.SubjectName, 27, QVariant(), l.LinkedNum).mid(0, 1);
              },
              deDe, true, &outerTree);
        progress.StepIt();
        progress.Finish();
    });
    return went(result, report);
}

// The planned results' import goes the way of the subject's (planSubject, ImportSubject): plan
// what each row becomes, ask about losses, write in reading order, then the links kind by kind.
// Only that order is shared (writeInReadingOrder): the rows, their checks and skip texts, the
// placing of folders and the kinds of link are each import's own.
TdmXML::VptgPlan TdmXML::planVptgs(int VptgSetID, const VptgSetFile& Doc, QStringList& Skipped)
{
    VptgPlan plan;
    OldRows folders;
    OldRows results;
    QSet<int> levels, blumm, groups;
    inReadTransaction([&] {
        levels = idsOf(QStringLiteral("select ID from KRV_EDULEVELS"));
        blumm = idsOf(QStringLiteral("select ID from KRV_BLUMM"));
        groups = idsOf(QStringLiteral("select REQTAG as id from KRV3_REQGROUPS"));
        QHash<QString, int> folderByNum;
        QList<int> owners{-1};
        rows(m_outer, QStringLiteral("select * from KRV3_GETVPTGTREE1(?vptgsetid) order by deforder"),
             {{"vptgsetid", VptgSetID}}, [&](qw::SqlCommand& q) {
                 OldRow r;
                 r.ID = intField(q, "id");
                 const QString num = textField(q, "fullnum");
                 const QString parent = textField(q, "parentfullnum");
                 // a folder's full number leaves its group out: the group goes into the key
                 r.Key = QStringLiteral("%1/%2").arg(intField(q, "reqtag")).arg(num);
                 r.Parent = parent.isEmpty() ? -1 : folderByNum.value(parent, -1);
                 r.Level = optIntField(q, "edulevelid").value_or(1);
                 folderByNum.insert(num, r.ID);
                 folders.add(r);
                 plan.StoredFolders.insert(r.ID, folderRow(q));
                 owners.append(r.ID);
             });
        for (int owner : std::as_const(owners)) {
            QList<Vptg> list;
            exportVPTGItems(owner, list, VptgSetID);
            for (const Vptg& v : std::as_const(list)) {
                results.add({*v.ID, v.FullNum, owner, itemText(v.FullNum, v.Name), v.Name});
                plan.StoredResults.insert(*v.ID, {v, owner});
            }
        }
    });

    // A folder goes under the nearest earlier folder of its parent's number, at the top of
    // the set when no earlier folder has it; one whose parent was left out is left out with
    // everything below it.
    plan.Folders.fill(LeftOut, Doc.Folders.size());
    for (int i = 0; i < Doc.Folders.size(); ++i) {
        const VptgFolder& f = Doc.Folders[i];
        int parent = -1;
        if (!f.ParentFullNum.isEmpty()) {
            for (int j = i - 1; j >= 0; --j) {
                if (Doc.Folders[j].FullNum == f.ParentFullNum) {
                    parent = j;
                    break;
                }
            }
        }
        const QString what = QStringLiteral("папка %1").arg(itemText(f.FullNum, f.Name));
        if (parent >= 0 && plan.Folders[parent] == LeftOut) {
            Skipped << QStringLiteral("%1: не создана родительская папка «%2»").arg(what, f.ParentFullNum);
            continue;
        }
        if (parent < 0 && !groups.contains(f.ReqTag)) {
            Skipped << QStringLiteral("%1: в базе нет группы требований %2").arg(what).arg(f.ReqTag);
            continue;
        }
        const int oldParent = parent < 0 ? -1 : plan.Folders[parent];
        plan.Folders[i] = parent >= 0 && oldParent < 0
                              ? -1
                              : folders.take(QStringLiteral("%1/%2").arg(f.ReqTag).arg(f.FullNum),
                                             [&](const OldRow& r) { return r.Parent == oldParent; });
        // The level of inclusion, when the file gives it: a new folder is made with level 1,
        // a kept one has its own.
        if (f.EduLevelID && !levels.contains(*f.EduLevelID)) {
            Skipped << QStringLiteral("%1: в базе нет уровня включения %2, уровень папки не изменён")
                           .arg(what)
                           .arg(*f.EduLevelID);
        } else if (f.EduLevelID) {
            const int now = plan.Folders[i] > 0 ? folders.byId(plan.Folders[i])->Level : 1;
            if (*f.EduLevelID != now)
                plan.FolderLevels.insert(i, *f.EduLevelID);
        }
    }

    // A planned result may move between folders; a kept one follows its content
    // (matchByContent).
    QList<Wanted> wanted;
    const auto planResults = [&](const QList<Vptg>& List, bool OwnerPlaced) {
        for (const Vptg& v : List) {
            if (!OwnerPlaced) {
                plan.Results.append(LeftOut);
                continue;
            }
            QString why;
            if (!levels.contains(v.EduLevelID))
                why = QStringLiteral("в базе нет уровня включения %1").arg(v.EduLevelID);
            else if (v.BlummID && *v.BlummID >= 0 && !blumm.contains(*v.BlummID))
                why = QStringLiteral("в базе нет уровня результата %1").arg(*v.BlummID);
            else if (!groups.contains(v.ReqTag))
                why = QStringLiteral("в базе нет группы требований %1").arg(v.ReqTag);
            if (!why.isEmpty()) {
                Skipped << QStringLiteral("планируемый результат %1: %2").arg(itemText(v.FullNum, v.Name), why);
                plan.Results.append(LeftOut);
                continue;
            }
            plan.Results.append(-1);
            wanted.append({v.FullNum, v.Name, {}});
        }
    };
    planResults(Doc.VPTGS, true);
    for (int i = 0; i < Doc.Folders.size(); ++i)
        planResults(Doc.Folders[i].VPTGS, plan.Folders[i] != LeftOut);
    const QList<int> kept = matchByContent(results, wanted);
    for (int i = 0, w = 0; i < plan.Results.size(); ++i) {
        if (plan.Results[i] == LeftOut)
            continue;
        const int keep = kept[w];
        plan.Results[i] = keep;
        // an edited text: what refers to the result will mean the file's text
        if (keep > 0 && results.byId(keep)->Name != wanted[w].Name)
            plan.Renamed.append({keep, results.byId(keep)->Label});
        ++w;
    }

    const auto dropResults = results.left();
    for (const auto& r : dropResults)
        plan.DropResults.append(r.first);
    for (const auto& r : folders.left())
        plan.DropFolders.append(r.first);
    if (!dropResults.isEmpty()) {
        // A thematic item that names a planned result keeps its place but loses the link.
        inReadTransaction([&] {
            countLosses(plan.Lost, dropResults, QString(), QString(),
                        QStringLiteral("select (select count(*) from KRV_THEMEITEMS where COMPETID = :id) + "
                                       "(select count(*) from KRV3_DE_VPTGLINKS where VPTGID = :id) + "
                                       "(select count(*) from KRV3_VPTG_SRLINKS where VPTGID = :id) + "
                                       "(select count(*) from KRV3_VPTG_VTGLINKS where VPTGID = :id) as n "
                                       "from RDB$DATABASE"),
                        QStringLiteral("select 0 as t, VPTGID as a, VPTGIDLINK as b from KRV3_VPTG_VPTGLINKS "
                                       "where VPTGID = :id or VPTGIDLINK = :id"));
        });
    }
    if (!plan.Renamed.isEmpty()) {
        // Thematic items and links that name a result which takes another's wording.
        inReadTransaction([&] {
            countLosses(plan.Lost, plan.Renamed,
                        QStringLiteral("select count(*) as n from KRV_THEMEITEMS where COMPETID = :id"), QString(),
                        QStringLiteral("select (select count(*) from KRV3_DE_VPTGLINKS where VPTGID = :id) + "
                                       "(select count(*) from KRV3_VPTG_SRLINKS where VPTGID = :id) + "
                                       "(select count(*) from KRV3_VPTG_VTGLINKS where VPTGID = :id) as n "
                                       "from RDB$DATABASE"),
                        QStringLiteral("select 0 as t, VPTGID as a, VPTGIDLINK as b from KRV3_VPTG_VPTGLINKS "
                                       "where VPTGID = :id or VPTGIDLINK = :id"),
                        true);
        });
    }
    return plan;
}

TdmXML::ImportResult TdmXML::ImportVPTGs(int SubjectID)
{
    ImportResult result;
    const QString path = chooseFile(false);
    if (path.isEmpty())
        return result;
    ReadReport report;
    VptgSetFile doc = loadVptgSet(path, report);
    putParentsFirst<VptgFolder>(
        doc.Folders, [](const VptgFolder& f) { return QStringList{f.FullNum}; },
        [](const VptgFolder& Child) { return Child.ParentFullNum; }, [](const VptgFolder&, const VptgFolder&) { return true; });
    {
        QHash<QString, int> folders, results, skills;
        inReadTransaction([&] {
            folders = textLimits("KRV3_VPTGFOLDERS");
            results = textLimits("KRV3_VPTG");
            skills = textLimits("KRV3_VPTGCONCRETE");
        });
        OnceEach once;
        const auto checkResults = [&](const QList<Vptg>& List, int Owner) {
            for (const Vptg& v : List) {
                const QString item = QStringLiteral("планируемый результат «%1 %2»").arg(v.FullNum, shortText(v.Name));
                once.check(QStringLiteral("%1\n%2\n%3").arg(Owner).arg(v.FullNum, v.Name), item);
                checkLength(results, "NAME", v.Name, item, "Название");
                for (const VptgConcrete& c : v.Concretes)
                    checkLength(skills, "NAME", c.Name, QStringLiteral("умение «%1» (%2)").arg(shortText(c.Name), item),
                                "Название");
            }
        };
        checkResults(doc.VPTGS, -1);
        for (int i = 0; i < doc.Folders.size(); ++i) {
            const VptgFolder& f = doc.Folders[i];
            const QString item = QStringLiteral("папка «%1 %2»").arg(f.FullNum, shortText(f.Name));
            once.check(QStringLiteral("папка\n%1\n%2\n%3\n%4").arg(f.ReqTag).arg(f.ParentFullNum, f.FullNum, f.Name), item);
            checkLength(folders, "NAME", f.Name, item, "Название");
            checkResults(f.VPTGS, i);
        }
    }
    frmKrv3ImportVPTG->SetVptgSet(doc);
    if (frmKrv3ImportVPTG->exec() != QDialog::Accepted)
        return result;
    const TfrmKrv3ImportVPTG& dlg = *frmKrv3ImportVPTG;

    int set = -1;
    QString target;
    inReadTransaction([&] {
        rows(m_outer, QStringLiteral("select first 1 skip 0 id from KRV3_GETSUBJECTVPTGSET(?subjectid)"),
             {{"subjectid", SubjectID}}, [&](qw::SqlCommand& q) { set = isNull(q, "id") ? -1 : intField(q, "id"); });
        rows(m_outer, QStringLiteral("select name from KRV3_EX_SUBJECT(?subjectid)"), {{"subjectid", SubjectID}},
             [&](qw::SqlCommand& q) { target = textField(q, "name"); });
    });
    // Planned results of another subject take the target's rows' places: the user says so
    // first, by name, before anything is written.
    const bool otherSubject = doc.HasRow && set > 0 && doc.SubjectName != target;
    if (otherSubject && !agreeToOtherSubject(doc.SubjectName, target))
        return ImportResult();
    const bool structure = dlg.cbImportVPTG->isChecked() && set > 0;
    VptgPlan plan;
    if (structure) {
        QStringList skipped;
        plan = planVptgs(set, doc, skipped);
        if (!agreeThenReadAgain<VptgPlan, VptgSetFile>(
                plan, doc, skipped, [&](QStringList& Skipped) { return planVptgs(set, doc, Skipped); },
                &TdmXML::settleKeptResults))
            return ImportResult();
        result.Skipped += skipped;
    }

    ProgressScope progress(QStringLiteral("Импорт планируемых результатов..."), 4);
    QString writing;  // the file's item being written, for the message of a write that fails
    writeNaming(writing, [&] {
        if (set <= 0) {
            result.Skipped << QStringLiteral("у предмета нет набора планируемых результатов");
            return;
        }
        const auto bindSet = [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("vptgsetid"), set); };
        QHash<QString, QList<int>> results;  // full number in the file -> planned results in the target
        if (structure) {
            // Rows the file brings again are updated in place, their concrete skills
            // written anew; the others go first.
            deleteRows("execute procedure KRV3_EX_DROPVPTG(?owner, ?id)", set, plan.DropResults);
            writeInReadingOrder(
                -1, doc.VPTGS, doc.Folders, &VptgFolder::VPTGS, plan.Results,
                [&](int i, const QList<int>& placed) {
                    const VptgFolder& f = doc.Folders[i];
                    const int keep = plan.Folders[i];
                    if (keep == LeftOut)
                        return LeftOut;
                    int parent = -1;
                    for (int j = i - 1; j >= 0 && !f.ParentFullNum.isEmpty(); --j) {
                        if (doc.Folders[j].FullNum == f.ParentFullNum) {
                            parent = placed[j];
                            break;
                        }
                    }
                    T3VEAPlanTGItem folder;
                    folder.ID = keep;
                    folder.Num = f.Num;
                    folder.Name = f.Name;
                    folder.ReqTag = static_cast<std::uint8_t>(f.ReqTag);
                    folder.VptgSetID = set;
                    folder.ParentID = parent;
                    writing = QStringLiteral("папка %1").arg(itemText(f.FullNum, f.Name));
                    QString err;
                    if (keep <= 0)
                        check(dmKrv3->CreateVPTGFolder(folder, parent < 0, err), err);
                    else if (!sameFolder(plan.StoredFolders.value(keep), f))
                        check(dmKrv3->UpdateVPTGFolder(folder, parent < 0, err), err);
                    if (plan.FolderLevels.contains(i))
                        execImport(QStringLiteral("execute procedure KRV3_EX_SETVPTGFOLDERLEVEL(?vptgsetid, ?id, ?edulevelid)"),
                                   [&](qw::SqlCommand& c) {
                                       bindSet(c);
                                       c.setParam(QStringLiteral("id"), folder.ID);
                                       c.setParam(QStringLiteral("edulevelid"), plan.FolderLevels.value(i));
                                   });
                    return folder.ID;
                },
                [&](int keep, int FolderID, const Vptg& v) {
                    T3VEAPlanTGItem item;
                    item.ID = keep;
                    item.Num = v.Num;
                    item.Name = v.Name;
                    item.EduLevelID = v.EduLevelID;
                    item.BlummID = v.BlummID.value_or(-1);
                    item.ReqTag = static_cast<std::uint8_t>(v.ReqTag);
                    item.ParentID = FolderID;
                    item.VptgSetID = set;
                    writing = QStringLiteral("планируемый результат %1").arg(itemText(v.FullNum, v.Name));
                    QString err;
                    const VptgPlan::StoredResult stored = plan.StoredResults.value(keep);
                    // a result in a folder takes the folder's group
                    const int group = FolderID < 0 ? v.ReqTag : plan.StoredFolders.value(FolderID).ReqTag;
                    if (keep < 0 || !sameResult(stored.Row, stored.Folder, v, FolderID, group))
                        check(dmKrv3->VeaPlanTargetsIU(item, keep < 0, err), err);
                    // Links name a result by its full number; results that share one cannot
                    // be told apart by it.
                    results[v.FullNum].append(item.ID);
                    // A kept result keeps its skills: each skill of the file takes the stored
                    // skill of its text (wherever the file lists it), the others the stored
                    // skills left in their order; those the file no longer has go.
                    const QList<VptgConcrete> old = keep > 0 ? stored.Row.Concretes : QList<VptgConcrete>();
                    QList<int> taken(v.Concretes.size(), -1);  // per file skill: its stored skill's place
                    QList<bool> used(old.size(), false);
                    // The stored skills of each text in their order, so that a result at the
                    // cap of skills is matched in one pass, not skill against skill.
                    QHash<QString, QList<int>> byName;
                    for (int j = 0; j < old.size(); ++j)
                        byName[old[j].Name].append(j);
                    for (int i = 0; i < v.Concretes.size(); ++i) {
                        const auto same = byName.find(v.Concretes[i].Name);
                        if (same != byName.end() && !same->isEmpty())
                            used[taken[i] = same->takeFirst()] = true;
                    }
                    for (int i = 0, next = 0; i < v.Concretes.size(); ++i) {
                        while (next < old.size() && used[next])
                            ++next;
                        if (taken[i] < 0 && next < old.size())
                            used[taken[i] = next] = true;
                    }
                    for (int i = 0; i < v.Concretes.size(); ++i) {
                        T3ConcreteItem skill;
                        skill.ID = taken[i] < 0 ? -1 : *old[taken[i]].ID;
                        skill.Num = v.Concretes[i].Num;
                        skill.Name = v.Concretes[i].Name;
                        skill.VeaPlanTGID = item.ID;
                        writing = QStringLiteral("умение «%1» результата %2")
                                      .arg(skill.Name, itemText(v.FullNum, v.Name));
                        if (taken[i] < 0 || !sameSkill(old[taken[i]], v.Concretes[i]))
                            check(dmKrv3->VeaPlanTGConcretIU(skill, taken[i] < 0, err, false), err);
                    }
                    QList<int> dropped;
                    for (int j = 0; j < old.size(); ++j)
                        if (!used[j])
                            dropped.append(*old[j].ID);
                    deleteRows("execute procedure KRV3_EX_DROPVPTGCONCRETE(?owner, ?id)", set, dropped);
                },
                [&] { progress.StepIt(); });
            deleteRows("execute procedure KRV3_EX_DROPVPTGFOLDER(?owner, ?id)", set, plan.DropFolders);
        }
        // Planned results of this import, or, when the structure stays, the target set's
        // result the file's result is (by content, as a replacing import keeps its results).
        const OwnEnds ownEnds = structure ? OwnEnds()
                                          : ownByContent(placesOf(ResultPlaces, SubjectID),
                                                         fileItems(doc.VPTGS, doc.Folders, &VptgFolder::VPTGS, &engineNumber));
        const auto ownResults = [&](const QString& FullNum, LinkEnds* e) {
            if (structure)
                return results.value(FullNum);
            if (e && e->Unsure.isEmpty())
                e->Unsure = ownEnds.Unsure.value(FullNum);
            return ownEnds.Items.value(FullNum);
        };
        const QString sharedResults = QStringLiteral("планируемых результатов файла");
        // Far(link, own ends, ends) gives the far end's candidates; for a link into a tree
        // found by number it also says in farGroup which tree and the far end's number.
        std::optional<std::pair<QString, QString>> farGroup;
        const auto stage = [&](bool on, const char* deleteProc, VptgLinkKind kind, const LinkTable& table,
                               const std::function<QList<int>(const VptgLink&, const QList<int>&, LinkEnds&)>& far,
                               const std::function<bool(int, int, QString&)>& write, const FarTree& tree) {
            progress.StepIt();
            if (!on)
                return;
            QList<LinkEnds> links;
            QList<FarLink> farLinks;
            for (const VptgLink& l : doc.Links) {
                if (l.Kind != kind)
                    continue;
                LinkEnds e;
                e.What = l.LinkSubjectName.isEmpty()
                             ? QStringLiteral("связь «%1» — «%2»").arg(l.VPTGNum, l.LinkedNum)
                             : QStringLiteral("связь «%1» — «%2» («%3»)").arg(l.VPTGNum, l.LinkedNum, l.LinkSubjectName);
                e.A = ownResults(l.VPTGNum, &e);
                if (e.A.size() > 1)
                    e.Unsure = sharedNumber(l.VPTGNum, sharedResults);
                farGroup.reset();
                e.B = far(l, e.A, e);
                if (farGroup && e.A.size() == 1)
                    farLinks.append({int(links.size()), e.A[0], farGroup->first, farGroup->second, l.LinkedName, e.B, false});
                links.append(e);
            }
            followStoredEnds(farLinks, links, tree);
            LinkSet written;
            writeLinkKind(
                links, table,
                [&] {
                    execImport(QStringLiteral("execute procedure %1(?vptgsetid)").arg(QLatin1String(deleteProc)), bindSet);
                },
                write, &written, kind == VptgLinkKind::VPTG, result.Skipped, writing);
        };
        // The far end of a link between planned results: a result of the file's own set, or,
        // named with its set's subject, a result of that set (found by content as a tree the
        // file does not bring); never a result of the same number elsewhere. An older file
        // names neither: the link stays as stored when it is (its far end a result of that
        // number in whichever set), and is left out otherwise.
        constexpr LinkTable resultLinks{"KRV3_VPTG_VPTGLINKS", "VPTGID", "VPTGIDLINK"};
        const FarTree otherSets = numberedTree(resultLinks, [&](const FarLink& l) -> const ExchangePlaces& {
            return placesOf(ResultPlaces, l.Group.toInt());
        });
        stage(dlg.cbImportVPTG_VPTGLinks->isChecked(), "KRV3_DELETEALL_VPTG_VPTGLINKS", VptgLinkKind::VPTG, resultLinks,
              [&](const VptgLink& l, const QList<int>& own, LinkEnds& e) {
                  if (!l.LinkSubjectName.isEmpty()) {
                      const int subject = setSubjectNamed(l.LinkSubjectName, l.LinkMPName);
                      if (subject < 0)
                          return QList<int>();
                      farGroup = {QString::number(subject), engineNumber(l.LinkedNum)};
                      return oneOrNone(resultByNumber(subject, l.LinkedNum));
                  }
                  if (l.SetStated) {
                      const QList<int> far = ownResults(l.LinkedNum, nullptr);
                      if (far.size() > 1 && e.Unsure.isEmpty())
                          e.Unsure = sharedNumber(l.LinkedNum, sharedResults);
                      if (!structure && e.Unsure.isEmpty())
                          e.Unsure = ownEnds.Unsure.value(l.LinkedNum);
                      return far;
                  }
                  if (e.Unsure.isEmpty()) {
                      e.Unsure = QStringLiteral("файл прежней версии не называет набор, в котором результат «%1»")
                                     .arg(l.LinkedNum);
                      e.ListKept = false;
                  }
                  QList<int> stored;
                  for (int a : own) {
                      qw::SqlCommand& q = dmKrv3->Statement(
                          QStringLiteral("select l.VPTGIDLINK as id from KRV3_VPTG_VPTGLINKS l where l.VPTGID = ?a and "
                                         "(select p.FULLNUM from KRV3_GETVPTGPLACE(l.VPTGIDLINK) p) = ?fullnum"));
                      q.clearParams();
                      q.setParam(QStringLiteral("a"), a);
                      q.setParam(QStringLiteral("fullnum"), l.LinkedNum);
                      for (q.execQuery(); !q.eof(); q.next())
                          stored.append(intField(q, "id"));
                      q.close();
                  }
                  return stored;
              },
              [](int a, int b, QString& e) { return dmKrv3->AddVPTGVPTGLink(a, b, e); }, otherSets);
        constexpr LinkTable targetLinks{"KRV3_VPTG_VTGLINKS", "VPTGID", "VTGID"};
        const FarTree targets = numberedTree(
            targetLinks, [&](const FarLink&) -> const ExchangePlaces& { return placesOf(TargetPlaces, QVariant()); });
        stage(dlg.cbImportVPTG_VTGLinks->isChecked(), "KRV3_DELETEALL_VPTG_VTGLINKS", VptgLinkKind::VTG, targetLinks,
              [&](const VptgLink& l, const QList<int>&, LinkEnds&) {
                  farGroup = {QString(), engineNumber(l.LinkedNum)};
                  return oneOrNone(targetByNumber(l.LinkedNum));
              },
              [](int vptg, int vtg, QString& e) { return dmKrv3->AddVPTGVTGLink(vtg, vptg, e); }, targets);
        progress.Finish();
    });
    return went(result, report);
}

namespace {

// A full number without its first segment, the subject's own number, which differs between
// databases: a theme-plan file does not say which number its subject had.
QString belowFirst(const QString& FullNum)
{
    const qsizetype dot = FullNum.indexOf(QLatin1Char('.'));
    return dot < 0 ? FullNum : FullNum.mid(dot + 1);
}

} // namespace

struct TdmXML::ThemeUnits {
    struct Unit {
        int ID = -1;        // the subject's unit; -1 when the subject has none for it
        QString Label;      // that unit's full number and name
        bool SameText = false;
    };
    int SubjectID = -1;
    QString Subject;               // the name of the band's subject
    QHash<QString, Unit> Units;    // by TfrmKrv3ImportThemePlans::UnitKey of the file's unit
};

TdmXML::ThemeUnits TdmXML::planThemeUnits(int BandID, const TPBandFile& Doc)
{
    ThemeUnits out;
    OldRows units;
    QHash<int, QString> sections;  // a section's number below the subject, by identifier (the subject: empty)
    inReadTransaction([&] {
        rows(m_outer, QStringLiteral("select subjectid, subjectname from KRV3_EX_TBBAND(?tpbandid)"),
             {{"tpbandid", BandID}}, [&](qw::SqlCommand& q) {
                 out.SubjectID = intField(q, "subjectid");
                 out.Subject = textField(q, "subjectname");
             });
        if (out.SubjectID < 0)
            return;
        QString ownNum;
        readUnits(
            out.SubjectID, ownNum,
            [&](qw::SqlCommand& q) { sections.insert(intField(q, "id"), belowFirst(textField(q, "fullnum"))); },
            [&](int Owner, const SubjectDE& d) {
                units.add({*d.ID, belowFirst(d.FullNum), Owner, itemText(d.FullNum, d.Name), d.Name});
            });
    });
    // Each unit of the file once, however many themes name it, looked for in its own section
    // (or at the top of the subject) first: the same text ends several sections ("Повторение
    // и обобщение изученного"), and a theme of one grade must not go to another's.
    QList<Wanted> wanted;
    QStringList keys;
    for (const ThemePlanData& p : Doc.ThemePlans)
        for (const Theme& t : p.Themes)
            for (const TPDE& d : t.TPDes) {
                const QString key = TfrmKrv3ImportThemePlans::UnitKey(d);
                if (out.Units.contains(key))
                    continue;
                out.Units.insert(key, {});
                keys << key;
                const QString num = belowFirst(d.FullNum);
                const QString section = num.left(qMax<qsizetype>(num.lastIndexOf(QLatin1Char('.')), 0));
                wanted.append({num, d.Name, [&sections, section](const OldRow& r) {
                                   return sections.value(r.Parent) == section;
                               }});
            }
    const QList<int> found = matchByContent(units, wanted);
    // A unit of the file's text elsewhere in the subject is only a candidate, asked about
    // like a unit whose number holds another text.
    QList<Wanted> elsewhere;
    QList<int> elsewhereOf;
    for (int i = 0; i < found.size(); ++i) {
        if (found[i] > 0)
            continue;
        elsewhere.append({wanted[i].Key, wanted[i].Name, {}});
        elsewhereOf.append(i);
    }
    QList<int> all = found;
    const QList<int> moved = matchByContent(units, elsewhere);
    for (int i = 0; i < moved.size(); ++i)
        all[elsewhereOf[i]] = moved[i];
    for (int i = 0; i < all.size(); ++i) {
        if (all[i] < 0)
            continue;
        const OldRow* r = units.byId(all[i]);
        out.Units[keys[i]] = {all[i], r->Label, found[i] > 0 && r->Name == wanted[i].Name};
    }
    return out;
}

bool TdmXML::sameThemeUnits(const ThemeUnits& A, const ThemeUnits& B)
{
    if (A.Units.size() != B.Units.size())
        return false;
    for (auto a = A.Units.cbegin(); a != A.Units.cend(); ++a) {
        const ThemeUnits::Unit b = B.Units.value(a.key());
        if (a->ID != b.ID || a->SameText != b.SameText || a->Label != b.Label)
            return false;
    }
    return true;
}

TdmXML::ImportResult TdmXML::ImportThemePlans(int BandID)
{
    ImportResult result;
    const QString path = chooseFile(false);
    if (path.isEmpty())
        return result;
    ReadReport report;
    TPBandFile doc = loadTPBand(path, report);
    // Hours below zero are a typing slip in the file; nothing is shown or written for it.
    const auto refuseNegative = [](double Hours, const QString& What, const ThemePlanData& Plan) {
        if (Hours < 0)
            throw ExchangeError(QStringLiteral("%1 плана «%2»: отрицательное число часов (%3)")
                                    .arg(What, Plan.Name, QLocale().toString(Hours)));
    };
    // A theme or a theme's unit pasted twice would become two rows, as in the other imports.
    OnceEach once;
    for (int i = 0; i < doc.ThemePlans.size(); ++i)
        for (const Theme& t : doc.ThemePlans[i].Themes) {
            const QString theme = QStringLiteral("тема «%1» плана «%2»").arg(shortText(t.Name), shortText(doc.ThemePlans[i].Name));
            const QString key = QStringLiteral("%1\n%2\n%3\n%4").arg(i).arg(t.ParallelNum).arg(t.Num).arg(t.Name);
            once.check(key, theme);
            for (const TPDE& d : t.TPDes)
                once.check(QStringLiteral("%1\n%2\n%3").arg(key, d.FullNum, d.Name),
                           QStringLiteral("единица «%1 %2» (%3)").arg(d.FullNum, shortText(d.Name), theme));
        }
    for (const ThemePlanData& p : std::as_const(doc.ThemePlans))
        for (const Theme& t : p.Themes) {
            refuseNegative(t.Hours, QStringLiteral("тема «%1»").arg(t.Name), p);
            for (const ThemeWork& w : t.ThemeItems)
                refuseNegative(w.Hours, QStringLiteral("работа «%1» темы «%2»").arg(w.Name, t.Name), p);
        }
    {
        QHash<QString, int> plans, themes, items;
        inReadTransaction([&] {
            plans = textLimits("KRV_THEMEPLANS");
            themes = textLimits("KRV_THEMES");
            items = textLimits("KRV_THEMEITEMS");
        });
        for (const ThemePlanData& p : std::as_const(doc.ThemePlans)) {
            const QString plan = QStringLiteral("план «%1»").arg(shortText(p.Name));
            checkLength(plans, "NAME", p.Name, plan, "Название");
            checkLength(plans, "TEACHERNAME", p.TeacherName.value_or(QString()), plan, "Преподаватель");
            checkLength(plans, "TEACHERCATEGORY", p.TeacherCategory.value_or(QString()), plan, "Категория преподавателя");
            checkLength(plans, "STUDYPROGRAM", p.StudyProgram.value_or(QString()), plan, "Учебная программа");
            checkLength(plans, "PROGRAMEDITOR", p.ProgramEditor.value_or(QString()), plan, "Программа утверждена");
            checkLength(plans, "SUBJECTSYSTEM", p.SubjectSystem.value_or(QString()), plan, "Учебник (комплекс учебников)");
            for (const Theme& t : p.Themes) {
                const QString theme = QStringLiteral("тема «%1» плана «%2»").arg(shortText(t.Name), shortText(p.Name));
                checkLength(themes, "NAME", t.Name, theme, "Название");
                for (const ThemeWork& w : t.ThemeItems)
                    checkLength(items, "NAME", w.Name, QStringLiteral("работа «%1» (%2)").arg(shortText(w.Name), theme),
                                "Название");
            }
        }
    }
    doc.ID = BandID;  // the preview and the import both look at the target band
    const ThemeUnits preview = planThemeUnits(BandID, doc);
    QSet<QString> sameText;
    for (auto u = preview.Units.cbegin(); u != preview.Units.cend(); ++u)
        if (u->SameText)
            sameText.insert(u.key());
    frmKrv3ImportThemePlans->SetBand(doc, sameText);
    if (frmKrv3ImportThemePlans->exec() != QDialog::Accepted)
        return result;
    const TfrmKrv3ImportThemePlans& dlg = *frmKrv3ImportThemePlans;
    const bool withUnits = !dlg.chbNotImportDE->isChecked();
    QList<int> ticked;
    for (int i = 0; i < doc.ThemePlans.size(); ++i)
        if (dlg.IsPlanChecked(i))
            ticked << i;

    // Plans of another subject name that subject's units: the user says so first.
    if (doc.HasRow && doc.SubjectName != preview.Subject &&
        !agreeToOtherSubject(doc.SubjectName, preview.Subject,
                             QStringLiteral("Планы будут добавлены к предмету «%1», а дидактические единицы их тем "
                                            "сопоставлены с единицами этого предмета.")
                                 .arg(preview.Subject)))
        return ImportResult();
    // A unit found only by its number now has another text here, or only its text stands
    // elsewhere: a theme is attached to it only when the user says so. The units are read
    // again after the dialog and after the question (another workstation may have changed
    // them meanwhile), and the question is asked again when what it was about changed.
    ThemeUnits units = planThemeUnits(BandID, doc);
    bool attachOther = false;
    while (withUnits) {
        QStringList other;
        QSet<QString> seen;
        for (int i : std::as_const(ticked))
            for (const Theme& t : doc.ThemePlans[i].Themes)
                for (const TPDE& d : t.TPDes) {
                    const QString key = TfrmKrv3ImportThemePlans::UnitKey(d);
                    const ThemeUnits::Unit u = units.Units.value(key);
                    if (u.ID > 0 && !u.SameText && !seen.contains(key)) {
                        seen.insert(key);
                        other << QStringLiteral("%1, в предмете %2").arg(itemText(d.FullNum, d.Name), u.Label);
                    }
                }
        if (other.isEmpty())
            break;
        QStringList lines{QStringLiteral("Эти дидактические единицы файла в предмете «%1» не на своём месте: под их "
                                         "номером единица с другим текстом или единица того же текста в другом "
                                         "разделе (%2):")
                              .arg(units.Subject)
                              .arg(other.size())};
        const int shown = qMin<int>(other.size(), 10);
        for (int i = 0; i < shown; ++i)
            lines << QStringLiteral("  ") + other[i];
        if (other.size() > shown)
            lines << QStringLiteral("  и ещё %1").arg(other.size() - shown);
        lines << QStringLiteral("Да — связать темы с единицами предмета, Нет — импортировать темы без этих единиц, "
                                "Отмена — не импортировать.");
        const QMessageBox::StandardButton answer =
            qw::Messages::box(lines.join(QLatin1Char('\r')), QStringLiteral("Запрос"), QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return ImportResult();
        attachOther = answer == QMessageBox::Yes;
        const ThemeUnits now = planThemeUnits(BandID, doc);
        if (sameThemeUnits(now, units))
            break;
        units = now;
    }

    ProgressScope progress(QStringLiteral("Импорт тематических планов..."), 6);
    inWriteTransaction([&] {
        for (int i : std::as_const(ticked)) {
            const ThemePlanData& p = doc.ThemePlans[i];
            T3ThemePlan plan;
            plan.ID = -1;
            plan.Name = p.Name;
            plan.PlanBandID = BandID;
            plan.TeacherName = p.TeacherName.value_or(QString());
            plan.ApplyYear = p.ApplyYear;
            plan.PlanNote = p.Note.value_or(QString());
            plan.TeacherCategory = p.TeacherCategory.value_or(QString());
            plan.StudyProgram = p.StudyProgram.value_or(QString());
            plan.ProgramEditor = p.ProgramEditor.value_or(QString());
            plan.SubjectSystem = p.SubjectSystem.value_or(QString());
            QString err;
            check(dmKrv3->IUThemePlans(plan, err), err);
            for (const Theme& t : p.Themes) {
                TThemePlanItem theme;
                theme.ID = dmKrv3->GenThemesID();
                theme.Name = t.Name;
                theme.Num = t.Num;
                theme.Hours = t.Hours;
                theme.ParallelNum = t.ParallelNum;
                theme.Text = t.ThemeText;
                theme.OwnerID = plan.ID;
                check(dmKrv3->ThemesIU(theme, err), err);
                for (const ThemeWork& w : t.ThemeItems) {
                    if (w.ItemType < 4 || w.ItemType > 6) {
                        result.Skipped << QStringLiteral("работа «%1» темы «%2»: неизвестный вид работы %3")
                                              .arg(w.Name, t.Name)
                                              .arg(w.ItemType);
                        continue;
                    }
                    TThemePlanItem item;
                    item.ItemID = -1;
                    item.Num = w.Num;
                    item.Name = w.Name;
                    item.Hours = w.Hours;
                    item.OwnerID = theme.ID;
                    item.Kind = w.ItemType == 4 ? 17 : w.ItemType == 5 ? 18 : 21;
                    check(dmKrv3->IUThemeItems(item, err), err);
                }
                if (!withUnits)
                    continue;
                for (const TPDE& d : t.TPDes) {
                    const ThemeUnits::Unit u = units.Units.value(TfrmKrv3ImportThemePlans::UnitKey(d));
                    const QString what = QStringLiteral("единица %1 темы «%2»").arg(itemText(d.FullNum, d.Name), t.Name);
                    if (u.ID < 0) {
                        result.Skipped << QStringLiteral("%1: в предмете «%2» такой единицы нет").arg(what, units.Subject);
                        continue;
                    }
                    if (!u.SameText && !attachOther) {
                        result.Skipped << QStringLiteral("%1: в предмете нашлась только %2 не на своём месте").arg(what, u.Label);
                        continue;
                    }
                    TThemePlanItem item;
                    item.ItemID = -1;
                    item.Kind = 3;
                    item.Num = d.Pos;
                    item.ID = u.ID;
                    item.OwnerID = theme.ID;
                    check(dmKrv3->IUThemeItems(item, err), err);
                }
            }
        }
        progress.Finish();
    });
    return went(result, report);
}

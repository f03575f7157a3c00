#include "model/TdmXML.h"

#include "model/Krv3Reads.h"
#include "model/TdmKrv3.h"
#include "model/TfrmProgress.h"
#include "platform/archive/ZipArchive.h"
#include "platform/ui/Messages.h"

#include <QFileDialog>
#include <QFileInfo>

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

void TdmXML::rows(qw::SqlCommand& Cmd, const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                  const std::function<void(qw::SqlCommand&)>& Row)
{
    Cmd.close();
    Cmd.setSql(Sql);
    Cmd.clearParams();
    if (Bind)
        Bind(Cmd);
    for (Cmd.execQuery(); !Cmd.eof(); Cmd.next())
        Row(Cmd);
    Cmd.close();
}

void TdmXML::writeArchive(const QString& Path, const QString& Entry, const QByteArray& Xml)
{
    try {
        qw::ZipArchive::writeSingleEntry(Path, Entry, Xml);
    } catch (const qw::ArchiveError& e) {
        qw::Messages::showMessage(QStringLiteral("Ошибка: ") + e.message());
    }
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
    ProgressScope progress(QStringLiteral("Экспорт предмета..."), 6);
    progress.StepIt();
    const SubjectFile doc = ReadSubject(SubjectID);
    progress.Finish();
    writeArchive(path, SubjectEntry, writeSubject(doc));
}

SubjectFile TdmXML::ReadSubject(int SubjectID)
{
    SubjectFile root;
    inReadTransaction([&] {
        rows(m_outer, QStringLiteral("select * from KRV3_EX_SUBJECT(?subjectid)"),
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("subjectid"), SubjectID); },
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
        exportDEs(SubjectID, root.DEs);
        rows(m_outer, QStringLiteral("select * from KRV3_EX_PARAS(?subjectid) order by deforder"),
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("subjectid"), SubjectID); },
             [&](qw::SqlCommand& q) {
                 SubjectPara p;
                 p.ID = intField(q, "id");
                 p.Name = textField(q, "name");
                 p.Num = intField(q, "num");
                 p.EduStage = intField(q, "edustageid");
                 p.EduLevel = intField(q, "edulevelid");
                 p.FullNum = textField(q, "fullnum");
                 p.ParentFullNum = textField(q, "parentfullnum");
                 exportDEs(*p.ID, p.DEs);
                 root.Paras.append(p);
             });
        for (const SubjectDE& d : std::as_const(root.DEs))
            exportDELinks(d, root);
        for (const SubjectPara& p : std::as_const(root.Paras))
            for (const SubjectDE& d : p.DEs)
                exportDELinks(d, root);
    });
    return root;
}

void TdmXML::exportDEs(int ParentID, QList<SubjectDE>& DEs)
{
    rows(m_inner, QStringLiteral("select * from KRV3_EX_DES(?parentid)"),
         [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("parentid"), ParentID); },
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
         [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("deid"), DE.ID.value_or(-1)); },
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
             if (l.Kind == DELinkKind::CoreDE || l.Kind == DELinkKind::EXDE || l.Kind == DELinkKind::IntrDE)
                 l.SubjectName = textField(q, "linksubjectname");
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
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("subjectid"), SubjectID); },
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
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("vptgsetid"), Doc.ID); },
             [&](qw::SqlCommand& q) {
                 VptgFolder f;
                 f.ID = intField(q, "id");
                 f.Name = textField(q, "name");
                 f.Num = intField(q, "num");
                 f.ReqTag = intField(q, "reqtag");
                 f.ParentFullNum = textField(q, "parentfullnum");
                 f.FullNum = textField(q, "fullnum");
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
         [&](qw::SqlCommand& c) {
             c.setParam(QStringLiteral("parentid"), ParentID < 0 ? QVariant() : QVariant(ParentID));
             c.setParam(QStringLiteral("vptgsetid"), VptgSetID);
         },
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
         [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("vptgid"), VPTG.ID.value_or(-1)); },
         [&](qw::SqlCommand& q) {
             const int type = intField(q, "linktype");
             if (type == 0 || type == 1)
                 Root.Links.append({type == 0 ? VptgLinkKind::VPTG : VptgLinkKind::VTG, VPTG.FullNum,
                                    textField(q, "linkfullnum")});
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
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("tpbandid"), BandID); },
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
                 [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("bandid"), band.HasRow ? band.ID : BandID); },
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
         [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("themeplanid"), ThemePlanID); },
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
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("themeplanid"), ThemePlanID); },
             [&](qw::SqlCommand& q) {
                 plan.Parallels.append(
                     {intField(q, "PARALLELNUM"), roundHalfEven(q.fieldByName(QStringLiteral("hours")).asDouble())});
             });
        rows(m_themes, QStringLiteral("select * from KRV_GETTHEMES(?themeplanid)"),
             [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("themeplanid"), ThemePlanID); },
             [&](qw::SqlCommand& q) {
                 Theme t;
                 t.ID = intField(q, "id");
                 t.Name = textField(q, "name");
                 t.Num = intField(q, "num");
                 t.Hours = q.fieldByName(QStringLiteral("hours")).asFloat();
                 t.ParallelNum = intField(q, "parallelnum");
                 t.ThemeText = textField(q, "themetext");
                 rows(m_inner, QStringLiteral("select * from KRV3_EX_THEMEDES(?themeid)"),
                      [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("themeid"), *t.ID); },
                      [&](qw::SqlCommand& d) {
                          t.TPDes.append({intField(d, "id"), textField(d, "name"), textField(d, "fullnum"),
                                          intField(d, "posnum")});
                      });
                 rows(m_inner, QStringLiteral("select * from KRV3_EX_THEMEITEMS(?themeid)"),
                      [&](qw::SqlCommand& c) { c.setParam(QStringLiteral("themeid"), *t.ID); },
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

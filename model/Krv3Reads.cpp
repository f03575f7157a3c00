/*
 * Reads database rows and copies their columns into item records. Krv3ReadRows runs a statement,
 * with optional binding, and calls a row handler once per result row. It goes either through an
 * open read group or through its own read on IBSQL1. The field helpers and row readers build
 * T3SubjectItem and T3MetaProgramItem records from named columns, and Krv3TreeBatch brackets tree
 * filling with update calls.
 */
#include "model/Krv3Reads.h"

#include "model/ModelItems.h"
#include "model/PlanningItems.h"
#include "model/TdmKrv3.h"
#include "platform/ui/VirtualTree.h"

void Krv3ReadRows(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                  const std::function<void(qw::SqlCommand&)>& Row)
{
    // An open read group takes the statement over, so nothing runs on IBSQL1 here.
    if (dmKrv3->InReadGroup()) {
        dmKrv3->ReadGroupRows(Sql, Bind, Row);
        return;
    }
    // The command is closed before use, and again in the catch before rethrowing, so a failing
    // Bind or Row leaves it closed for its next caller.
    qw::SqlCommand& q = dmKrv3->IBSQL1;
    try {
        dmKrv3->Read([&] {
            q.close();
            q.setSql(Sql);
            if (Bind)
                Bind(q);
            for (q.execQuery(); !q.eof(); q.next())
                Row(q);
            q.close();
        });
    } catch (...) {
        q.close();
        throw;
    }
}

// Pairs with the destructor, so the tree's update ends even when filling throws.
Krv3TreeBatch::Krv3TreeBatch(qw::VirtualTree* Tree) : m_tree(Tree)
{
    m_tree->beginUpdate();
}

Krv3TreeBatch::~Krv3TreeBatch()
{
    m_tree->endUpdate();
}

int intField(qw::SqlCommand& q, const char* name)
{
    return q.fieldByName(QLatin1String(name)).asInteger();
}

double doubleField(qw::SqlCommand& q, const char* name)
{
    return q.fieldByName(QLatin1String(name)).asDouble();
}

QString textField(qw::SqlCommand& q, const char* name)
{
    return q.fieldByName(QLatin1String(name)).asString();
}

namespace {

// Id, number, name and education level: what the subject-tree readers' rows all carry.
T3SubjectItem readNamedRow(qw::SqlCommand& q, std::uint8_t Kind)
{
    T3SubjectItem r;
    r.ID = intField(q, "id");
    r.Num = intField(q, "num");
    r.Name = textField(q, "name");
    r.Kind = Kind;
    r.EduLevelID = intField(q, "edulevelid");
    r.EduLevelName = textField(q, "edulevelname");
    return r;
}

} // namespace

T3SubjectItem readSubjectRow(qw::SqlCommand& q)
{
    // The kind is the itemtype column cast to 8 bits, so 258 would become 2.
    return readNamedRow(q, static_cast<std::uint8_t>(intField(q, "itemtype")));
}

T3SubjectItem readFirstLevelSubject(qw::SqlCommand& q, int EduStage)
{
    T3SubjectItem r = readNamedRow(q, NodeKind::Subject);
    r.EduStage = EduStage;
    r.SubjectRegion = intField(q, "subjectregion");
    return r;
}

T3SubjectItem readFirstLevelProgramme(qw::SqlCommand& q, int EduStage)
{
    T3SubjectItem r = readNamedRow(q, NodeKind::InterSubject);
    r.EduStage = EduStage;
    return r;
}

T3MetaProgramItem readMetaprogramRow(qw::SqlCommand& q)
{
    T3MetaProgramItem rec;
    rec.ID = intField(q, "id");
    rec.Name = textField(q, "name");
    rec.EduLevelID = intField(q, "edulevelid");
    rec.EduStageID = intField(q, "edustageid");
    rec.EduLevelName = textField(q, "edulevelname");
    rec.EduStageName = textField(q, "edustagename");
    rec.Info = textField(q, "info");
    // Only positive values count as read-only; 0 and negatives do not.
    rec.IsReadOnly = intField(q, "isreadonly") > 0;
    return rec;
}

void readUnitFields(qw::SqlCommand& q, T3SubjectItem& r)
{
    r.DETypeID = intField(q, "detypeid");
    r.DETypeName = textField(q, "detypename");
    r.DEParallelID = intField(q, "deparallelid");
    r.DEParallelName = textField(q, "deparallelname");
}

// Level 1, 2 or 3 selects the matching argument, so byEduLevel(2, 10, 20, 30) gives 20; any other
// level gives -1.
int byEduLevel(int level, int federal, int regional, int school)
{
    switch (level) {
    case 1: return federal;
    case 2: return regional;
    case 3: return school;
    default: return -1;
    }
}

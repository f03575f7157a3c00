#pragma once

#include <QString>
#include <functional>

namespace qw {
class SqlCommand;
}

// One read of a tree frame on the data module's IBSQL1 through TdmKrv3::Read: bind, run,
// hand every row over and close; the transaction ends the way Read ends it (committed, or
// left to an enclosing write scope). Inside a TdmKrv3::ReadGroup it reads through the group
// instead (TdmKrv3::ReadGroupRows).
void Krv3ReadRows(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                  const std::function<void(qw::SqlCommand&)>& Row);

// A column of the current row by name, as an integer or a double (0 for NULL) or as text.
int intField(qw::SqlCommand& q, const char* name);
double doubleField(qw::SqlCommand& q, const char* name);
QString textField(qw::SqlCommand& q, const char* name);

struct T3SubjectItem;

// The fields every row of the subject-tree readers carries: id, num, name, itemtype as
// the kind, education level.
T3SubjectItem readSubjectRow(qw::SqlCommand& q);
// A subject of KRV3_GETSUBJECTFIRSTLEVEL at the given stage, with its subject region.
T3SubjectItem readFirstLevelSubject(qw::SqlCommand& q, int EduStage);
// An intersubject programme of KRV3_GETINTRSUBJECTFIRSTLEVEL at the given stage.
T3SubjectItem readFirstLevelProgramme(qw::SqlCommand& q, int EduStage);
// The unit fields of a row (units and links to units): type and parallel.
void readUnitFields(qw::SqlCommand& q, T3SubjectItem& r);
struct T3MetaProgramItem;

// A system of KRV3_GETMETAPROGRAMS, with its level and stage named.
T3MetaProgramItem readMetaprogramRow(qw::SqlCommand& q);
// One of three values by education level 1, 2 or 3; -1 for any other level.
int byEduLevel(int level, int federal, int regional, int school);

namespace qw {
class VirtualTree;
}

// Nodes added while it lives are announced to the views when it goes.
class Krv3TreeBatch {
public:
    explicit Krv3TreeBatch(qw::VirtualTree* Tree);
    ~Krv3TreeBatch();
    Krv3TreeBatch(const Krv3TreeBatch&) = delete;
    Krv3TreeBatch& operator=(const Krv3TreeBatch&) = delete;

private:
    qw::VirtualTree* m_tree;
};

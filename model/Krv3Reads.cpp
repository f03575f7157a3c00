#include "model/Krv3Reads.h"

#include "model/TdmKrv3.h"
#include "platform/ui/VirtualTree.h"

void Krv3ReadRows(const QString& Sql, const std::function<void(qw::SqlCommand&)>& Bind,
                  const std::function<void(qw::SqlCommand&)>& Row)
{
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

QString textField(qw::SqlCommand& q, const char* name)
{
    return q.fieldByName(QLatin1String(name)).asString();
}

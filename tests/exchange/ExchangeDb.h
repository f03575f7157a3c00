#pragma once

// What the exchange tests that import into a fresh demo model share: whole snapshots of the
// copy, documents stripped of what a trip to another database changes, and a watch on the
// progress window.

#include "model/Krv3Exchange.h"
#include "model/TfrmProgress.h"
#include "tests/model/Krv3TestDb.h"
#include "tests/support/DbSnapshot.h"
#include "tests/support/OtherWorkstation.h"
#include "tests/support/ServerAccounts.h"

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <QStringList>

#include <functional>
#include <utility>

namespace exchange_test {

// Every user table of the test's copy, row by row, read as its owner (on the server run the
// data module works as a user who holds only the role and may not read every table).
inline qw::test::DbSnapshot snapshot(const qw::test::TestDb& Db)
{
    if (!qEnvironmentVariableIsSet("QW_ROLE_USER"))
        return qw::test::DbSnapshot::take(dmKrv3->IBDatabase1);
    qw::Database owner;
    const QString error = qw::test::connectAsOwner(owner, Db);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    const qw::test::DbSnapshot s = qw::test::DbSnapshot::take(owner);
    owner.disconnect();
    return s;
}

// A statement run as the owner of the test's copy: what a test prepares behind the
// program's back, with rights the program's role does not have.
inline void ownerExec(const qw::test::TestDb& Db, const QString& Sql)
{
    if (!qEnvironmentVariableIsSet("QW_ROLE_USER")) {
        krv3test::exec(Sql);
        return;
    }
    qw::Database owner;
    const QString error = qw::test::connectAsOwner(owner, Db);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    {
        qw::Transaction tr(&owner);
        qw::SqlCommand q(&owner, &tr);
        q.setSql(Sql);
        q.execQuery();
        tr.commit();
    }
    owner.disconnect();
}

// A subject or programme without sections and units, a set without folders and planned
// results: what a test imports into, made by the owner (the program never empties either).
inline void emptySubject(const qw::test::TestDb& Db, int SubjectID)
{
    ownerExec(Db, QStringLiteral("delete from KRV3_DE where TREEID in (select ID from KRV3_EDUTREE where ROOTID = %1)")
                      .arg(SubjectID));
    ownerExec(Db, QStringLiteral("delete from KRV3_EDUTREE where PARENTID = %1").arg(SubjectID));
}

inline void emptySet(const qw::test::TestDb& Db, int VptgSetID)
{
    ownerExec(Db, QStringLiteral("delete from KRV3_VPTG where SETID = %1").arg(VptgSetID));
    ownerExec(Db, QStringLiteral("delete from KRV3_VPTGFOLDERS where SETID = %1 and PARENTID is null").arg(VptgSetID));
}

// The identifiers of a document's items dropped: what must survive a trip into another
// database.
inline void dropIds(krv3x::SubjectFile& s)
{
    s.ID = 0;
    for (krv3x::SubjectDE& d : s.DEs)
        d.ID.reset();
    for (krv3x::SubjectPara& p : s.Paras) {
        p.ID.reset();
        p.ParentID.reset();
        for (krv3x::SubjectDE& d : p.DEs)
            d.ID.reset();
    }
}

inline void dropIds(krv3x::VptgSetFile& v)
{
    v.ID = 0;
    const auto results = [](QList<krv3x::Vptg>& list) {
        for (krv3x::Vptg& r : list) {
            r.ID.reset();
            for (krv3x::VptgConcrete& c : r.Concretes)
                c.ID.reset();
        }
    };
    results(v.VPTGS);
    for (krv3x::VptgFolder& f : v.Folders) {
        f.ID.reset();
        results(f.VPTGS);
    }
}

// The links of a document, sorted: their order in the file follows the units' ids.
inline QStringList subjectLinks(const krv3x::SubjectFile& s)
{
    QStringList out;
    for (const krv3x::DELink& l : s.Links)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(int(l.Kind))
                   .arg(l.IsInLink)
                   .arg(l.DENum, l.LinkedNum, l.SubjectName, l.FromFar ? QStringLiteral("far") : QString(), l.MPName);
    out.sort();
    return out;
}

inline QStringList vptgLinks(const krv3x::VptgSetFile& v)
{
    QStringList out;
    for (const krv3x::VptgLink& l : v.Links)
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(int(l.Kind)).arg(l.VPTGNum, l.LinkedNum, l.LinkSubjectName, l.LinkMPName);
    out.sort();
    return out;
}

// A document as it must come back from another database: written without its items'
// identifiers, its links sorted after it.
inline QString withoutIds(krv3x::SubjectFile s)
{
    const QStringList links = subjectLinks(s);
    dropIds(s);
    s.Links.clear();
    return QString::fromUtf8(krv3x::writeSubject(s)) + QLatin1Char('\n') + links.join(QLatin1Char('\n'));
}

inline QString withoutIds(krv3x::VptgSetFile v)
{
    const QStringList links = vptgLinks(v);
    dropIds(v);
    v.Links.clear();
    return QString::fromUtf8(krv3x::writeVptgSet(v)) + QLatin1Char('\n') + links.join(QLatin1Char('\n'));
}

// A statement another workstation runs and commits, and every row of the copy as it then
// stands: what an import that fails afterwards must leave.
inline qw::test::DbSnapshot committedElsewhere(const qw::test::TestDb& Db, const QString& Sql)
{
    qw::test::execAsOtherWorkstation(Db.path(), Sql);
    return qw::test::DbSnapshot::take(Db.path(), qw::test::embeddedParams());
}

// Counts the progress windows shown while it lives; open() tells whether one is still
// there (a window closed by its operation is also gone).
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;
    QStringList captions;
    // Run once at the first step of a progress window: an import is then inside its write
    // transaction, its top-level items written and its sections or folders not yet. What
    // another workstation commits here meets the import's later writes as it would on a
    // school's network.
    std::function<void()> atFirstStep;

    static bool open()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmProgress*>(w))
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto* p = qobject_cast<TfrmProgress*>(o)) {
                ++shown;
                captions << p->windowTitle();
                connect(p->PB, &QProgressBar::valueChanged, this, [this](int Value) {
                    if (Value < 1 || !atFirstStep)
                        return;
                    const std::function<void()> step = std::exchange(atFirstStep, {});
                    step();
                });
            }
        }
        return false;
    }
};

} // namespace exchange_test

// Nothing in the copy changed since `before` (a snapshot): the differences otherwise.
#define EXCHANGE_VERIFY_UNCHANGED(db, before)                                                                  \
    do {                                                                                                       \
        const qw::test::DbDiff diff_ = exchange_test::snapshot(db).diff(before);                              \
        QVERIFY2(diff_.isEmpty(), qPrintable(diff_.text()));                                                   \
    } while (false)

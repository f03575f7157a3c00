#pragma once

// What the exchange tests that import into a fresh demo model share: a dump of the tables
// an import may touch, documents stripped of what a trip to another database changes, and
// a watch on the progress window.

#include "model/Krv3Exchange.h"
#include "model/TfrmProgress.h"
#include "tests/model/Krv3TestDb.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>

#include <utility>

namespace exchange_test {

// What an import may touch, as counts and id sums: equal before and after means unchanged.
inline QString dump()
{
    QStringList out;
    // Each table with its key (a thematic item's own id is ITEMID).
    const std::pair<const char*, const char*> keyed[] = {
        {"KRV3_EDUTREE", "ID"},      {"KRV3_DE", "ID"},         {"KRV3_VPTGFOLDERS", "ID"}, {"KRV3_VPTG", "ID"},
        {"KRV3_VPTGCONCRETE", "ID"}, {"KRV_THEMEPLANS", "ID"}, {"KRV_THEMES", "ID"},       {"KRV_THEMEITEMS", "ITEMID"}};
    for (const auto& [table, key] : keyed)
        out << QStringLiteral("%1 %2 %3")
                   .arg(QLatin1String(table))
                   .arg(krv3test::scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))))
                   .arg(krv3test::scalar(QStringLiteral("select coalesce(sum(%2), 0) from %1")
                                             .arg(QLatin1String(table), QLatin1String(key))));
    for (const char* table : {"KRV3_DE_DELINKS", "KRV3_DE_CORELINKS", "KRV3_DE_VPTGLINKS", "KRV3_MP_DELINKS",
                              "KRV3_VPTG_VPTGLINKS", "KRV3_VPTG_VTGLINKS"})
        out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(
                   krv3test::scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
    return out.join(QLatin1Char('\n'));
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
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(int(l.Kind)).arg(l.IsInLink).arg(l.DENum, l.LinkedNum, l.SubjectName);
    out.sort();
    return out;
}

inline QStringList vptgLinks(const krv3x::VptgSetFile& v)
{
    QStringList out;
    for (const krv3x::VptgLink& l : v.Links)
        out << QStringLiteral("%1|%2|%3").arg(int(l.Kind)).arg(l.VPTGNum, l.LinkedNum);
    out.sort();
    return out;
}

// A document as it must come back from another database: written without its items'
// identifiers, its links sorted after it. A link the file names twice comes back once: a
// programme's unit may be linked to the units of one number of two subjects of one name
// (in two systems), which the file cannot tell apart.
inline QString withoutIds(krv3x::SubjectFile s)
{
    QStringList links = subjectLinks(s);
    links.removeDuplicates();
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

// Counts the progress windows shown while it lives; open() tells whether one is still
// there (a window closed by its operation is also gone).
class ProgressWatch : public QObject {
public:
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    int shown = 0;
    QStringList captions;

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
            }
        }
        return false;
    }
};

} // namespace exchange_test

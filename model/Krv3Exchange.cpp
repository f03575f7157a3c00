#include "model/Krv3Exchange.h"

#include "platform/archive/ZipArchive.h"
#include "platform/text/Cp1251.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

namespace krv3x {

// ---- Numbers ------------------------------------------------------------------------------

QString formatFloat(double value, const QLocale& locale)
{
    QLocale loc = locale;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(value, 'g', 15);
}

QString formatHours(double value, const QLocale& locale)
{
    // The shortest decimal text of the single value, read back as a double, so that the
    // 15-digit general format does not show the single's binary tail.
    const float single = static_cast<float>(value);
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, single);
    double shortest = 0;
    std::from_chars(buf, written.ptr, shortest);
    return formatFloat(shortest, locale);
}

std::optional<double> parseFloat(const QString& text, const QLocale& locale)
{
    QLocale loc = locale;
    loc.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    bool ok = false;
    double v = loc.toDouble(text, &ok);
    if (!ok) {
        QString dotted = text;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        v = c.toDouble(dotted, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int roundHalfEven(double value)
{
    // nearbyint rounds in the default mode, to nearest with ties to even.
    return static_cast<int>(std::nearbyint(value));
}

namespace {

// ---- Writing ------------------------------------------------------------------------------

class Writer {
public:
    explicit Writer(const QLocale& locale) : m_locale(locale), m_xml(&m_bytes)
    {
        m_xml.setAutoFormatting(false);
        m_xml.writeStartDocument(QStringLiteral("1.0"));
    }

    QByteArray finish()
    {
        m_xml.writeEndDocument();
        return m_bytes;
    }

    void start(const QString& name) { m_xml.writeStartElement(name); }
    void end() { m_xml.writeEndElement(); }
    void text(const QString& name, const QString& value) { m_xml.writeAttribute(name, value); }
    void number(const QString& name, int value) { m_xml.writeAttribute(name, QString::number(value)); }
    void number(const QString& name, const std::optional<int>& value)
    {
        if (value)
            number(name, *value);
    }
    void hours(const QString& name, double value) { m_xml.writeAttribute(name, formatHours(value, m_locale)); }

private:
    QLocale m_locale;
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

// The kinds of a list in the order their first item is met.
template <typename Item, typename Kind>
QList<Kind> kindsInOrder(const QList<Item>& items)
{
    QList<Kind> kinds;
    for (const Item& i : items)
        if (!kinds.contains(i.Kind))
            kinds.append(i.Kind);
    return kinds;
}

struct DELinkNames {
    const char* container;
    const char* item;
    const char* linked;
    const char* subject;  // nullptr when the kind has no subject name
};

DELinkNames names(DELinkKind k)
{
    switch (k) {
    case DELinkKind::DE: return {"Links_DE_DE", "Link_DE_DE", "LinkedDENum", nullptr};
    case DELinkKind::CoreDE: return {"Links_DE_CoreDE", "Link_DE_CoreDE", "LinkedCoreDENum", "CoreName"};
    case DELinkKind::VPTG: return {"Links_DE_VPTG", "Link_DE_VPTG", "VPTGNum", nullptr};
    case DELinkKind::Sbj: return {"Links_DE_Sbj", "Link_DE_Sbj", "SBJDENum", nullptr};
    case DELinkKind::EXDE: return {"Links_DE_EXDE", "Link_DE_EXDE", "LinkedEXDENum", "SubjectName"};
    case DELinkKind::IntrDE: return {"Links_DE_IntrDE", "Link_DE_IntrDE", "LinkedIntrDENum", "SubjectName"};
    }
    return {"", "", "", nullptr};
}

constexpr std::initializer_list<DELinkKind> AllDELinkKinds = {DELinkKind::DE,  DELinkKind::CoreDE, DELinkKind::VPTG,
                                                             DELinkKind::Sbj, DELinkKind::EXDE,   DELinkKind::IntrDE};

struct VptgLinkNames {
    const char* container;
    const char* item;
    const char* linked;
};

VptgLinkNames names(VptgLinkKind k)
{
    return k == VptgLinkKind::VPTG ? VptgLinkNames{"Links_VPTG_VPTG", "Link_VPTG_VPTG", "LinkVPTGNum"}
                                   : VptgLinkNames{"Links_VPTG_VTG", "Link_VPTG_VTG", "VTGNum"};
}

// The link containers of a document, one per kind in the order its first link is met;
// attrs writes a link's own attributes, given the names of its kind.
template <typename Link, typename Attrs>
void writeLinks(Writer& w, const QList<Link>& links, Attrs attrs)
{
    using Kind = decltype(Link::Kind);
    for (Kind kind : kindsInOrder<Link, Kind>(links)) {
        const auto n = names(kind);
        w.start(QLatin1String(n.container));
        for (const Link& l : links) {
            if (l.Kind != kind)
                continue;
            w.start(QLatin1String(n.item));
            attrs(l, n);
            w.end();
        }
        w.end();
    }
}

void writeDEs(Writer& w, const QList<SubjectDE>& des)
{
    w.start(QStringLiteral("DEs"));
    for (const SubjectDE& d : des) {
        w.start(QStringLiteral("DE"));
        w.number(QStringLiteral("ID"), d.ID);
        w.text(QStringLiteral("Name"), d.Name);
        w.text(QStringLiteral("FullNum"), d.FullNum);
        w.number(QStringLiteral("Num"), d.Num);
        w.number(QStringLiteral("ParallelID"), d.ParallelID);
        w.number(QStringLiteral("EduLevel"), d.EduLevel);
        w.number(QStringLiteral("DEType"), d.DEType);
        w.end();
    }
    w.end();
}

void writeVptgs(Writer& w, const QList<Vptg>& vptgs)
{
    w.start(QStringLiteral("VPTGS"));
    for (const Vptg& v : vptgs) {
        w.start(QStringLiteral("VPTG"));
        w.number(QStringLiteral("ID"), v.ID);
        w.text(QStringLiteral("Name"), v.Name);
        w.text(QStringLiteral("FullNum"), v.FullNum);
        w.number(QStringLiteral("Num"), v.Num);
        w.number(QStringLiteral("BlummID"), v.BlummID);
        w.number(QStringLiteral("EduLevelID"), v.EduLevelID);
        w.number(QStringLiteral("ReqTag"), v.ReqTag);
        if (!v.Concretes.isEmpty()) {
            w.start(QStringLiteral("Concretes"));
            for (const VptgConcrete& c : v.Concretes) {
                w.start(QStringLiteral("Concrete"));
                w.number(QStringLiteral("ID"), c.ID);
                w.text(QStringLiteral("Name"), c.Name);
                w.number(QStringLiteral("Num"), c.Num);
                w.end();
            }
            w.end();
        }
        w.end();
    }
    w.end();
}

// ---- Reading ------------------------------------------------------------------------------

struct XNode {
    QString name;
    qint64 line = 0;
    QXmlStreamAttributes attrs;
    std::vector<XNode> kids;
};

XNode parseDom(const QByteArray& bytes, const QString& rootName)
{
    QByteArrayView view(bytes);
    if (!view.isValidUtf8())
        throw ExchangeError(QStringLiteral("содержимое не в кодировке UTF-8"));
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QXmlStreamReader r(text);
    XNode root;
    std::vector<XNode*> stack;
    bool rootSeen = false;
    const auto fail = [&](const QString& what) {
        return ExchangeError(QStringLiteral("строка %1: %2").arg(r.lineNumber()).arg(what));
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument: {
            const QString enc = r.documentEncoding().toString();
            if (!enc.isEmpty() && enc.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                throw fail(QStringLiteral("объявлена кодировка «%1», ожидается UTF-8").arg(enc));
            break;
        }
        case QXmlStreamReader::DTD:
            throw fail(QStringLiteral("объявление DTD не допускается"));
        case QXmlStreamReader::EntityReference:
            throw fail(QStringLiteral("ссылка на сущность «%1» не допускается").arg(r.name().toString()));
        case QXmlStreamReader::StartElement: {
            if (stack.size() >= static_cast<size_t>(MaxDepth))
                throw fail(QStringLiteral("вложенность элементов больше %1").arg(MaxDepth));
            XNode* node;
            if (stack.empty()) {
                if (rootSeen)
                    throw fail(QStringLiteral("второй корневой элемент"));
                rootSeen = true;
                if (r.name() != rootName)
                    throw fail(QStringLiteral("корневой элемент «%1», ожидается «%2»").arg(r.name().toString(), rootName));
                node = &root;
            } else {
                stack.back()->kids.emplace_back();
                node = &stack.back()->kids.back();
            }
            node->name = r.name().toString();
            node->line = r.lineNumber();
            node->attrs = r.attributes();
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.pop_back();
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        throw fail(QStringLiteral("документ XML повреждён: %1").arg(r.errorString()));
    if (!rootSeen)
        throw ExchangeError(QStringLiteral("документ не содержит элемента «%1»").arg(rootName));
    return root;
}

class Mapper {
public:
    Mapper(ReadReport& report, const QLocale& locale) : m_report(report), m_locale(locale) {}

    bool has(const XNode& n, const char* name) const { return n.attrs.hasAttribute(QLatin1String(name)); }

    QString text(const XNode& n, const char* name)
    {
        QString v = n.attrs.value(QLatin1String(name)).toString();
        for (QChar& ch : v) {
            if (qw::Cp1251::byteFor(ch.unicode()) < 0) {
                ch = QLatin1Char('?');
                ++m_report.replacedChars;
            }
        }
        return v;
    }

    std::optional<QString> optText(const XNode& n, const char* name)
    {
        if (!has(n, name))
            return std::nullopt;
        return text(n, name);
    }

    std::optional<int> optInt(const XNode& n, const char* name)
    {
        if (!has(n, name))
            return std::nullopt;
        bool ok = false;
        const int v = n.attrs.value(QLatin1String(name)).toInt(&ok);
        if (!ok)
            throw notNumber(n, name);
        return v;
    }

    int reqInt(const XNode& n, const char* name)
    {
        const std::optional<int> v = optInt(n, name);
        if (!v)
            throw missing(n, name);
        return *v;
    }

    double reqFloat(const XNode& n, const char* name)
    {
        if (!has(n, name))
            throw missing(n, name);
        const std::optional<double> v = parseFloat(n.attrs.value(QLatin1String(name)).toString(), m_locale);
        if (!v)
            throw notNumber(n, name);
        return *v;
    }

    ExchangeError missing(const XNode& n, const char* name) const
    {
        return ExchangeError(QStringLiteral("строка %1: у элемента «%2» нет числового атрибута «%3»")
                                 .arg(n.line)
                                 .arg(n.name, QLatin1String(name)));
    }

    ExchangeError notNumber(const XNode& n, const char* name) const
    {
        return ExchangeError(QStringLiteral("строка %1: атрибут «%3» элемента «%2» не является числом: «%4»")
                                 .arg(n.line)
                                 .arg(n.name, QLatin1String(name), n.attrs.value(QLatin1String(name)).toString()));
    }

    // Counts the children whose names the format does not define at this place.
    void known(const XNode& n, std::initializer_list<const char*> names)
    {
        for (const XNode& k : n.kids) {
            bool ok = false;
            for (const char* name : names)
                ok = ok || k.name == QLatin1String(name);
            if (!ok)
                ++m_report.unknownElements;
        }
    }

    // The items of the first container of that name (an absent container is empty).
    void items(const XNode& parent, const char* container, const char* item,
               const std::function<void(const XNode&)>& each)
    {
        bool seen = false;
        for (const XNode& c : parent.kids) {
            if (c.name != QLatin1String(container))
                continue;
            if (seen) {
                ++m_report.unknownElements;
                continue;
            }
            seen = true;
            for (const XNode& i : c.kids) {
                if (i.name == QLatin1String(item))
                    each(i);
                else
                    ++m_report.unknownElements;
            }
        }
    }

private:
    ReadReport& m_report;
    QLocale m_locale;
};

// The link items of a root, container by container in document order (so that writing
// them again keeps that order); each is handed to read with its kind's names.
template <typename Kind, typename Read>
void readLinks(Mapper& m, const XNode& root, std::initializer_list<Kind> all, Read read)
{
    QList<Kind> order;
    for (const XNode& c : root.kids)
        for (Kind kind : all)
            if (c.name == QLatin1String(names(kind).container) && !order.contains(kind))
                order.append(kind);
    for (Kind kind : order) {
        const auto n = names(kind);
        m.items(root, n.container, n.item, [&](const XNode& i) {
            m.known(i, {});
            read(kind, n, i);
        });
    }
}

SubjectDE readDE(Mapper& m, const XNode& n)
{
    m.known(n, {});
    SubjectDE d;
    d.ID = m.optInt(n, "ID");
    d.Name = m.text(n, "Name");
    d.FullNum = m.text(n, "FullNum");
    d.Num = m.reqInt(n, "Num");
    d.ParallelID = m.reqInt(n, "ParallelID");
    d.EduLevel = m.reqInt(n, "EduLevel");
    d.DEType = m.optInt(n, "DEType");
    return d;
}

Vptg readVptg(Mapper& m, const XNode& n)
{
    m.known(n, {"Concretes"});
    Vptg v;
    v.ID = m.optInt(n, "ID");
    v.Name = m.text(n, "Name");
    v.FullNum = m.text(n, "FullNum");
    v.Num = m.reqInt(n, "Num");
    v.BlummID = m.optInt(n, "BlummID");
    v.EduLevelID = m.reqInt(n, "EduLevelID");
    v.ReqTag = m.reqInt(n, "ReqTag");
    m.optText(n, "FolderFullNum");
    m.items(n, "Concretes", "Concrete", [&](const XNode& c) {
        m.known(c, {});
        v.Concretes.append({m.optInt(c, "ID"), m.text(c, "Name"), m.reqInt(c, "Num")});
    });
    return v;
}

template <typename T>
T load(const QString& path, const QString& entry, const QLocale& locale, ReadReport& report,
       T (*read)(const QByteArray&, ReadReport&, const QLocale&))
{
    try {
        return read(qw::ZipArchive::readEntry(path, entry), report, locale);
    } catch (const qw::ArchiveError& e) {
        throw ExchangeError(QStringLiteral("Не удалось прочитать «%1» из файла «%2»: %3").arg(entry, path, e.message()));
    } catch (const ExchangeError& e) {
        throw ExchangeError(QStringLiteral("Не удалось прочитать «%1» из файла «%2»: %3").arg(entry, path, e.message()));
    }
}

} // namespace

// ---- krv3_subject.xml ---------------------------------------------------------------------

QByteArray writeSubject(const SubjectFile& doc, const QLocale& locale)
{
    Writer w(locale);
    w.start(QStringLiteral("KRV3_Subject"));
    if (doc.HasRow) {
        w.number(QStringLiteral("ID"), doc.ID);
        w.text(QStringLiteral("Name"), doc.Name);
        w.number(QStringLiteral("EduStage"), doc.EduStage.value_or(0));
        w.number(QStringLiteral("EduLevel"), doc.EduLevel.value_or(0));
        w.text(QStringLiteral("FullNum"), doc.FullNum);
        w.number(QStringLiteral("MPID"), doc.MPID.value_or(0));
        w.text(QStringLiteral("MPName"), doc.MPName);
        w.number(QStringLiteral("MPType"), doc.MPType.value_or(0));
        if (doc.SbjLinkID) {
            w.number(QStringLiteral("SbjLinkID"), *doc.SbjLinkID);
            w.text(QStringLiteral("SbjLinkName"), doc.SbjLinkName);
        }
    }
    writeDEs(w, doc.DEs);
    w.start(QStringLiteral("KRV3_Paras"));
    for (const SubjectPara& p : doc.Paras) {
        w.start(QStringLiteral("KRV3_Para"));
        w.number(QStringLiteral("ID"), p.ID);
        w.text(QStringLiteral("Name"), p.Name);
        w.number(QStringLiteral("Num"), p.Num);
        w.number(QStringLiteral("EduStage"), p.EduStage);
        w.number(QStringLiteral("EduLevel"), p.EduLevel);
        w.text(QStringLiteral("FullNum"), p.FullNum);
        w.text(QStringLiteral("ParentFullNum"), p.ParentFullNum);
        writeDEs(w, p.DEs);
        w.end();
    }
    w.end();
    writeLinks(w, doc.Links, [&](const DELink& l, const DELinkNames& n) {
        if (l.Kind == DELinkKind::DE)
            w.number(QStringLiteral("IsInLink"), l.IsInLink);
        w.text(QStringLiteral("DENum"), l.DENum);
        w.text(QLatin1String(n.linked), l.LinkedNum);
        if (n.subject)
            w.text(QLatin1String(n.subject), l.SubjectName);
    });
    w.end();
    return w.finish();
}

SubjectFile readSubject(const QByteArray& xml, ReadReport& report, const QLocale& locale)
{
    const XNode root = parseDom(xml, QStringLiteral("KRV3_Subject"));
    Mapper m(report, locale);
    m.known(root, {"DEs", "KRV3_Paras", "Links_DE_DE", "Links_DE_CoreDE", "Links_DE_VPTG", "Links_DE_Sbj",
                   "Links_DE_EXDE", "Links_DE_IntrDE"});
    SubjectFile doc;
    doc.HasRow = !root.attrs.isEmpty();
    doc.ID = m.optInt(root, "ID").value_or(0);
    doc.Name = m.text(root, "Name");
    doc.EduStage = m.optInt(root, "EduStage");
    doc.EduLevel = m.optInt(root, "EduLevel");
    doc.FullNum = m.text(root, "FullNum");
    doc.MPID = m.optInt(root, "MPID");
    doc.MPName = m.text(root, "MPName");
    doc.MPType = m.optInt(root, "MPType");
    doc.SbjLinkID = m.optInt(root, "SbjLinkID");
    doc.SbjLinkName = m.text(root, "SbjLinkName");

    m.items(root, "DEs", "DE", [&](const XNode& n) { doc.DEs.append(readDE(m, n)); });
    m.items(root, "KRV3_Paras", "KRV3_Para", [&](const XNode& n) {
        m.known(n, {"DEs"});
        SubjectPara p;
        p.ID = m.optInt(n, "ID");
        p.Name = m.text(n, "Name");
        p.Num = m.reqInt(n, "Num");
        p.EduStage = m.reqInt(n, "EduStage");
        p.EduLevel = m.reqInt(n, "EduLevel");
        p.FullNum = m.text(n, "FullNum");
        p.ParentFullNum = m.text(n, "ParentFullNum");
        m.items(n, "DEs", "DE", [&](const XNode& d) { p.DEs.append(readDE(m, d)); });
        doc.Paras.append(p);
    });

    readLinks(m, root, AllDELinkKinds, [&](DELinkKind kind, const DELinkNames& n, const XNode& i) {
        DELink l;
        l.Kind = kind;
        if (kind == DELinkKind::DE)
            l.IsInLink = m.reqInt(i, "IsInLink");
        l.DENum = m.text(i, "DENum");
        l.LinkedNum = m.text(i, n.linked);
        if (n.subject)
            l.SubjectName = m.text(i, n.subject);
        doc.Links.append(l);
    });

    // Numbers of the root that only some links need.
    for (const DELink& l : doc.Links) {
        if (l.Kind != DELinkKind::EXDE)
            continue;
        if (!doc.MPType)
            throw m.missing(root, "MPType");
        if (*doc.MPType == 1 && !doc.MPID)
            throw m.missing(root, "MPID");
        break;
    }
    return doc;
}

// ---- krv3_vptgs.xml -----------------------------------------------------------------------

QByteArray writeVptgSet(const VptgSetFile& doc, const QLocale& locale)
{
    Writer w(locale);
    w.start(QStringLiteral("KRV3_VptgSet"));
    if (doc.HasRow) {
        w.number(QStringLiteral("ID"), doc.ID);
        w.text(QStringLiteral("Name"), doc.Name);
        w.text(QStringLiteral("SubjectName"), doc.SubjectName);
        w.text(QStringLiteral("MPName"), doc.MPName);
    }
    writeVptgs(w, doc.VPTGS);
    w.start(QStringLiteral("VPTGFolders"));
    for (const VptgFolder& f : doc.Folders) {
        w.start(QStringLiteral("VPTGFolder"));
        w.number(QStringLiteral("ID"), f.ID);
        w.text(QStringLiteral("Name"), f.Name);
        w.number(QStringLiteral("Num"), f.Num);
        w.number(QStringLiteral("ReqTag"), f.ReqTag);
        w.text(QStringLiteral("ParentFullNum"), f.ParentFullNum);
        w.text(QStringLiteral("FullNum"), f.FullNum);
        writeVptgs(w, f.VPTGS);
        w.end();
    }
    w.end();
    writeLinks(w, doc.Links, [&](const VptgLink& l, const VptgLinkNames& n) {
        w.text(QStringLiteral("VPTGNum"), l.VPTGNum);
        w.text(QLatin1String(n.linked), l.LinkedNum);
    });
    w.end();
    return w.finish();
}

VptgSetFile readVptgSet(const QByteArray& xml, ReadReport& report, const QLocale& locale)
{
    const XNode root = parseDom(xml, QStringLiteral("KRV3_VptgSet"));
    Mapper m(report, locale);
    m.known(root, {"VPTGS", "VPTGFolders", "Links_VPTG_VPTG", "Links_VPTG_VTG"});
    VptgSetFile doc;
    doc.HasRow = !root.attrs.isEmpty();
    doc.ID = m.optInt(root, "ID").value_or(0);
    doc.Name = m.text(root, "Name");
    doc.SubjectName = m.text(root, "SubjectName");
    doc.MPName = m.text(root, "MPName");
    m.optInt(root, "EduLevelID");
    m.items(root, "VPTGS", "VPTG", [&](const XNode& n) { doc.VPTGS.append(readVptg(m, n)); });
    m.items(root, "VPTGFolders", "VPTGFolder", [&](const XNode& n) {
        m.known(n, {"VPTGS"});
        VptgFolder f;
        f.ID = m.optInt(n, "ID");
        f.Name = m.text(n, "Name");
        f.Num = m.reqInt(n, "Num");
        f.ReqTag = m.reqInt(n, "ReqTag");
        f.ParentFullNum = m.text(n, "ParentFullNum");
        f.FullNum = m.text(n, "FullNum");
        m.items(n, "VPTGS", "VPTG", [&](const XNode& v) { f.VPTGS.append(readVptg(m, v)); });
        doc.Folders.append(f);
    });
    readLinks(m, root, {VptgLinkKind::VPTG, VptgLinkKind::VTG},
              [&](VptgLinkKind kind, const VptgLinkNames& n, const XNode& i) {
                  doc.Links.append({kind, m.text(i, "VPTGNum"), m.text(i, n.linked)});
              });
    return doc;
}

// ---- krv3_themeplans.xml ------------------------------------------------------------------

QByteArray writeTPBand(const TPBandFile& doc, const QLocale& locale)
{
    Writer w(locale);
    w.start(QStringLiteral("KRV3_TPBand"));
    if (doc.HasRow) {
        w.number(QStringLiteral("ID"), doc.ID);
        w.text(QStringLiteral("Name"), doc.Name);
        w.number(QStringLiteral("Num"), doc.Num);
        w.text(QStringLiteral("SubjectName"), doc.SubjectName);
        w.number(QStringLiteral("EduStageID"), doc.EduStageID);
        w.number(QStringLiteral("GroupsCount"), doc.GroupsCount);
        w.number(QStringLiteral("SubjectTypeID"), doc.SubjectTypeID);
    }
    if (!doc.ThemePlans.isEmpty()) {
        w.start(QStringLiteral("ThemePlans"));
        for (const ThemePlanData& p : doc.ThemePlans) {
            w.start(QStringLiteral("ThemePlan"));
            w.number(QStringLiteral("ID"), p.ID);
            if (p.HasRow) {
                w.text(QStringLiteral("Name"), p.Name);
                if (p.TeacherName && !p.TeacherName->isEmpty())
                    w.text(QStringLiteral("TeacherName"), *p.TeacherName);
                w.number(QStringLiteral("ApplyYear"), p.ApplyYear);
                const std::pair<const char*, const std::optional<QString>*> optional[] = {
                    {"Note", &p.Note},
                    {"TeacherCategory", &p.TeacherCategory},
                    {"StudyProgram", &p.StudyProgram},
                    {"ProgramEditor", &p.ProgramEditor},
                    {"SubjectSystem", &p.SubjectSystem}};
                for (const auto& [name, value] : optional)
                    if (*value)
                        w.text(QLatin1String(name), **value);
            }
            if (!p.Parallels.isEmpty()) {
                w.start(QStringLiteral("Parallels"));
                for (const ParallelHours& h : p.Parallels) {
                    w.start(QStringLiteral("Parallel"));
                    w.number(QStringLiteral("Num"), h.Num);
                    w.number(QStringLiteral("Hours"), h.Hours);
                    w.end();
                }
                w.end();
            }
            if (!p.Themes.isEmpty()) {
                w.start(QStringLiteral("Themes"));
                for (const Theme& t : p.Themes) {
                    w.start(QStringLiteral("Theme"));
                    w.number(QStringLiteral("ID"), t.ID);
                    w.text(QStringLiteral("Name"), t.Name);
                    w.number(QStringLiteral("Num"), t.Num);
                    w.hours(QStringLiteral("Hours"), t.Hours);
                    w.number(QStringLiteral("ParallelNum"), t.ParallelNum);
                    w.text(QStringLiteral("ThemeText"), t.ThemeText);
                    if (!t.TPDes.isEmpty()) {
                        w.start(QStringLiteral("TPDes"));
                        for (const TPDE& d : t.TPDes) {
                            w.start(QStringLiteral("TPDE"));
                            w.number(QStringLiteral("ID"), d.ID);
                            w.text(QStringLiteral("Name"), d.Name);
                            w.text(QStringLiteral("FullNum"), d.FullNum);
                            w.number(QStringLiteral("Pos"), d.Pos);
                            w.end();
                        }
                        w.end();
                    }
                    if (!t.ThemeItems.isEmpty()) {
                        w.start(QStringLiteral("ThemeItems"));
                        for (const ThemeWork& i : t.ThemeItems) {
                            w.start(QStringLiteral("ThemeItem"));
                            w.number(QStringLiteral("ID"), i.ID);
                            w.text(QStringLiteral("Name"), i.Name);
                            w.number(QStringLiteral("Num"), i.Num);
                            w.number(QStringLiteral("ItemType"), i.ItemType);
                            w.hours(QStringLiteral("Hours"), i.Hours);
                            w.end();
                        }
                        w.end();
                    }
                    w.end();
                }
                w.end();
            }
            w.end();
        }
        w.end();
    }
    w.end();
    return w.finish();
}

TPBandFile readTPBand(const QByteArray& xml, ReadReport& report, const QLocale& locale)
{
    const XNode root = parseDom(xml, QStringLiteral("KRV3_TPBand"));
    Mapper m(report, locale);
    m.known(root, {"ThemePlans"});
    TPBandFile doc;
    doc.HasRow = !root.attrs.isEmpty();
    doc.ID = m.optInt(root, "ID").value_or(0);
    doc.Name = m.text(root, "Name");
    doc.Num = m.optInt(root, "Num").value_or(0);
    doc.SubjectName = m.text(root, "SubjectName");
    doc.EduStageID = m.optInt(root, "EduStageID").value_or(0);
    doc.GroupsCount = m.optInt(root, "GroupsCount").value_or(0);
    doc.SubjectTypeID = m.optInt(root, "SubjectTypeID").value_or(0);
    m.optInt(root, "EduLevelID");
    m.items(root, "ThemePlans", "ThemePlan", [&](const XNode& n) {
        m.known(n, {"Parallels", "Themes"});
        ThemePlanData p;
        p.ID = m.reqInt(n, "ID");
        p.HasRow = m.has(n, "Name") || m.has(n, "ApplyYear");
        p.Name = m.text(n, "Name");
        p.TeacherName = m.optText(n, "TeacherName");
        p.ApplyYear = m.optInt(n, "ApplyYear").value_or(0);
        p.Note = m.optText(n, "Note");
        p.TeacherCategory = m.optText(n, "TeacherCategory");
        p.StudyProgram = m.optText(n, "StudyProgram");
        p.ProgramEditor = m.optText(n, "ProgramEditor");
        p.SubjectSystem = m.optText(n, "SubjectSystem");
        m.items(n, "Parallels", "Parallel", [&](const XNode& h) {
            m.known(h, {});
            p.Parallels.append({m.reqInt(h, "Num"), m.reqInt(h, "Hours")});
        });
        m.items(n, "Themes", "Theme", [&](const XNode& t) {
            m.known(t, {"TPDes", "ThemeItems"});
            Theme th;
            th.ID = m.optInt(t, "ID");
            th.Name = m.text(t, "Name");
            th.Num = m.reqInt(t, "Num");
            th.Hours = m.reqFloat(t, "Hours");
            th.ParallelNum = m.reqInt(t, "ParallelNum");
            th.ThemeText = m.text(t, "ThemeText");
            m.items(t, "TPDes", "TPDE", [&](const XNode& d) {
                m.known(d, {});
                th.TPDes.append({m.optInt(d, "ID"), m.text(d, "Name"), m.text(d, "FullNum"), m.reqInt(d, "Pos")});
            });
            m.items(t, "ThemeItems", "ThemeItem", [&](const XNode& i) {
                m.known(i, {});
                ThemeWork w;
                w.ID = m.optInt(i, "ID");
                w.Name = m.text(i, "Name");
                w.Num = m.reqInt(i, "Num");
                w.ItemType = m.reqInt(i, "ItemType");
                w.Hours = m.reqFloat(i, "Hours");
                th.ThemeItems.append(w);
            });
            p.Themes.append(th);
        });
        doc.ThemePlans.append(p);
    });
    return doc;
}

// ---- Archives -----------------------------------------------------------------------------

SubjectFile loadSubject(const QString& path, ReadReport& report, const QLocale& locale)
{
    return load<SubjectFile>(path, SubjectEntry, locale, report, &readSubject);
}

VptgSetFile loadVptgSet(const QString& path, ReadReport& report, const QLocale& locale)
{
    return load<VptgSetFile>(path, VptgEntry, locale, report, &readVptgSet);
}

TPBandFile loadTPBand(const QString& path, ReadReport& report, const QLocale& locale)
{
    return load<TPBandFile>(path, ThemePlansEntry, locale, report, &readTPBand);
}

void checkArchiveBytes(const QByteArray& archive)
{
    const auto attempt = [&](const QString& entry, const std::function<void(const QByteArray&)>& read) {
        try {
            read(qw::ZipArchive::readEntryFromBytes(archive, entry));
        } catch (const qw::ArchiveError&) {
        } catch (const ExchangeError&) {
        }
    };
    ReadReport report;
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    attempt(SubjectEntry, [&](const QByteArray& b) { readSubject(b, report, locale); });
    attempt(VptgEntry, [&](const QByteArray& b) { readVptgSet(b, report, locale); });
    attempt(ThemePlansEntry, [&](const QByteArray& b) { readTPBand(b, report, locale); });
}

} // namespace krv3x

/*
 * Reads and writes the three XML documents of the exchange archive: the subject, the
 * planned-results set and the theme-plan band. Writing walks the records through a Writer. Reading
 * decodes the bytes and checks size limits, builds an XNode tree, counts items against a cap, and
 * then maps attributes through a Mapper that records unknown elements and replaced characters in
 * the ReadReport. Each kind of list item has one attribute table and one sub-list table, and both
 * directions follow them, so a member added to a table is both written and read. Errors are
 * ExchangeError, carrying the text line where one is known; the load functions add the archive
 * path and entry name.
 */
#include "model/Krv3Exchange.h"

#include "platform/archive/ZipArchive.h"
#include "platform/text/Cp1251.h"
#include "platform/text/XmlSizes.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <charconv>
#include <cmath>
#include <concepts>
#include <functional>
#include <type_traits>
#include <vector>

namespace krv3x {

// ---- Numbers ------------------------------------------------------------------------------

QString formatFloat(double value, const QLocale& locale)
{
    // The locale is copied so the caller's number options stay untouched. Fifteen significant
    // digits in general format with no group separator give, for example, 1234.5 as "1234,5" under
    // a Russian locale.
    QLocale loc = locale;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(value, 'g', 15);
}

// Example: 1.1 as a single is 1.10000002384185791015625. Its shortest text "1.1", read back, gives
// the double 1.1, which prints as "1,1" under a Russian locale instead of "1,10000002384186".
QString formatHours(double value, const QLocale& locale)
{
    // The shortest decimal text of the single value, read back as a double, so that the
    // 15-digit general format does not show the single's binary tail.
    const float single = static_cast<float>(value);
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same float,
    // and 64 bytes hold any float's text.
    const auto written = std::to_chars(buf, buf + sizeof buf, single);
    double shortest = 0;
    std::from_chars(buf, written.ptr, shortest);
    return formatFloat(shortest, locale);
}

std::optional<double> parseFloat(const QString& text, const QLocale& locale)
{
    QLocale loc = locale;
    // Group separators are refused, so a grouped number is not read as a plain one under the given
    // locale.
    loc.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    bool ok = false;
    double v = loc.toDouble(text, &ok);
    if (!ok) {
        // Fallback: commas become dots and the C locale parses, so "2.5" is accepted under a
        // Russian locale and "2,5" under any locale, both giving 2.5.
        QString dotted = text;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        v = c.toDouble(dotted, &ok);
    }
    // Text that parses to infinity or NaN is refused like text that does not parse.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
int roundHalfEven(double value)
{
    // nearbyint rounds in the default mode, to nearest with ties to even.
    return static_cast<int>(std::nearbyint(value));
}

namespace {

// ---- List items ---------------------------------------------------------------------------

// An attribute the format has and no record keeps: never written, read only to check its
// characters like any text.
struct Unkept {};

// T may be const-qualified, so one attribute table serves writing (const items) and reading
// (mutable items).
template <typename T, typename Item>
concept ItemOf = std::same_as<std::remove_const_t<T>, Item>;

// The attributes of each kind of list item in the order they are written: `f` is called
// with each attribute's name and the item's member, so that writing and reading follow one
// table. A text is always written and reads empty when absent; a plain number is always
// written and must be there; an optional number is written when it has a value and may be
// absent; a real number is hours.
template <ItemOf<SubjectDE> T, typename F>
void attributes(T& d, F&& f)
{
    f("ID", d.ID);
    f("Name", d.Name);
    f("FullNum", d.FullNum);
    f("Num", d.Num);
    f("ParallelID", d.ParallelID);
    f("EduLevel", d.EduLevel);
    f("DEType", d.DEType);
}

template <ItemOf<SubjectPara> T, typename F>
void attributes(T& p, F&& f)
{
    f("ID", p.ID);
    f("Name", p.Name);
    f("Num", p.Num);
    f("EduStage", p.EduStage);
    f("EduLevel", p.EduLevel);
    f("FullNum", p.FullNum);
    f("ParentFullNum", p.ParentFullNum);
    f("ParentID", p.ParentID);
}

template <ItemOf<Vptg> T, typename F>
void attributes(T& v, F&& f)
{
    f("ID", v.ID);
    f("Name", v.Name);
    f("FullNum", v.FullNum);
    f("Num", v.Num);
    f("BlummID", v.BlummID);
    f("EduLevelID", v.EduLevelID);
    f("ReqTag", v.ReqTag);
    // The planned result has no member for this name: Unkept sends it to the writer's empty
    // overload and to the reader's check only.
    f("FolderFullNum", Unkept{});
}

template <ItemOf<VptgConcrete> T, typename F>
void attributes(T& c, F&& f)
{
    f("ID", c.ID);
    f("Name", c.Name);
    f("Num", c.Num);
}

template <ItemOf<VptgFolder> T, typename F>
void attributes(T& v, F&& f)
{
    f("ID", v.ID);
    f("Name", v.Name);
    f("Num", v.Num);
    f("ReqTag", v.ReqTag);
    f("ParentFullNum", v.ParentFullNum);
    f("FullNum", v.FullNum);
    f("EduLevelID", v.EduLevelID);
}

template <ItemOf<ParallelHours> T, typename F>
void attributes(T& h, F&& f)
{
    // Hours is a double, so it is written through formatHours and read with reqFloat.
    f("Num", h.Num);
    f("Hours", h.Hours);
}

template <ItemOf<Theme> T, typename F>
void attributes(T& t, F&& f)
{
    f("ID", t.ID);
    f("Name", t.Name);
    f("Num", t.Num);
    f("Hours", t.Hours);
    f("ParallelNum", t.ParallelNum);
    f("ThemeText", t.ThemeText);
}

template <ItemOf<TPDE> T, typename F>
void attributes(T& d, F&& f)
{
    f("ID", d.ID);
    f("Name", d.Name);
    f("FullNum", d.FullNum);
    f("Pos", d.Pos);
}

template <ItemOf<ThemeWork> T, typename F>
void attributes(T& w, F&& f)
{
    f("ID", w.ID);
    f("Name", w.Name);
    f("Num", w.Num);
    f("ItemType", w.ItemType);
    f("Hours", w.Hours);
}

// The sub-lists of an item, in the order they are written after its attributes.
template <typename T, typename F>
void lists(T&, F&&)
{
}

// A constrained overload wins over the unconstrained one above, so only the item types listed here
// have sub-lists.
template <ItemOf<SubjectPara> T, typename F>
void lists(T& p, F&& f)
{
    f(p.DEs);
}

template <ItemOf<Vptg> T, typename F>
void lists(T& v, F&& f)
{
    f(v.Concretes);
}

template <ItemOf<VptgFolder> T, typename F>
void lists(T& v, F&& f)
{
    f(v.VPTGS);
}

template <ItemOf<Theme> T, typename F>
void lists(T& t, F&& f)
{
    // A theme's units are written before its works; reading finds each container by name, whatever
    // its position.
    f(t.TPDes);
    f(t.ThemeItems);
}

// The elements of a list: its container and each item; some containers are written even
// when the list is empty.
struct ListNames {
    const char* container;
    const char* item;
    // When false, an empty list leaves no container at all. Readers treat a missing container as
    // an empty list, so both forms read back the same.
    bool writtenEmpty;
};

// The primary template has null names; each item type passed to writeList or readList has its own
// specialisation below.
template <typename Item>
constexpr ListNames listNames = {};
template <>
constexpr ListNames listNames<SubjectDE> = {"DEs", "DE", true};
template <>
constexpr ListNames listNames<SubjectPara> = {"KRV3_Paras", "KRV3_Para", true};
template <>
constexpr ListNames listNames<Vptg> = {"VPTGS", "VPTG", true};
template <>
constexpr ListNames listNames<VptgConcrete> = {"Concretes", "Concrete", false};
template <>
constexpr ListNames listNames<VptgFolder> = {"VPTGFolders", "VPTGFolder", true};
template <>
constexpr ListNames listNames<ParallelHours> = {"Parallels", "Parallel", false};
template <>
constexpr ListNames listNames<Theme> = {"Themes", "Theme", false};
template <>
constexpr ListNames listNames<TPDE> = {"TPDes", "TPDE", false};
template <>
constexpr ListNames listNames<ThemeWork> = {"ThemeItems", "ThemeItem", false};

// Const and reference are stripped because readList names the list type through decltype of a
// reference parameter.
template <typename List>
constexpr ListNames listNamesOf = listNames<typename std::remove_cvref_t<List>::value_type>;

// ---- Writing ------------------------------------------------------------------------------

class Writer {
public:
    // m_bytes is declared before m_xml, so it is already built when the stream writer is given its
    // address.
    explicit Writer(const QLocale& locale) : m_locale(locale), m_xml(&m_bytes)
    {
        // No indentation or line breaks are written between elements.
        m_xml.setAutoFormatting(false);
        m_xml.writeStartDocument(QStringLiteral("1.0"));
    }

    QByteArray finish()
    {
        // writeEndDocument closes any element still open, so finish is called once, after the
        // root.
        m_xml.writeEndDocument();
        return m_bytes;
    }

    void start(const QString& name) { m_xml.writeStartElement(name); }
    void end() { m_xml.writeEndElement(); }
    void text(const QString& name, const QString& value) { m_xml.writeAttribute(name, value); }
    void number(const QString& name, int value) { m_xml.writeAttribute(name, QString::number(value)); }
    // An empty optional leaves the attribute out, and the reader then returns an empty optional
    // again.
    void number(const QString& name, const std::optional<int>& value)
    {
        if (value)
            number(name, *value);
    }
    void hours(const QString& name, double value) { m_xml.writeAttribute(name, formatHours(value, m_locale)); }

    // A list item's attribute, by the type of its member.
    void attribute(const QString& name, const QString& value) { text(name, value); }
    void attribute(const QString& name, int value) { number(name, value); }
    void attribute(const QString& name, const std::optional<int>& value) { number(name, value); }
    void attribute(const QString& name, double value) { hours(name, value); }
    void attribute(const QString&, Unkept) {}

private:
    QLocale m_locale;
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

// The kinds of a list in the order their first item is met.
template <typename Item, typename Kind>
QList<Kind> kindsInOrder(const QList<Item>& items)
{
    // Example: link kinds VPTG, DE, VPTG give the order VPTG, DE.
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

// Element and attribute names per link kind. The links of CoreDE, EXDE and IntrDE also carry the
// other side's subject name.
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

// The candidate kinds readLinks matches against a subject document's container names.
constexpr std::initializer_list<DELinkKind> AllDELinkKinds = {DELinkKind::DE,  DELinkKind::CoreDE, DELinkKind::VPTG,
                                                             DELinkKind::Sbj, DELinkKind::EXDE,   DELinkKind::IntrDE};

struct VptgLinkNames {
    const char* container;
    const char* item;
    const char* linked;
};

VptgLinkNames names(VptgLinkKind k)
{
    // Every kind other than VPTG gets the VTG names.
    return k == VptgLinkKind::VPTG ? VptgLinkNames{"Links_VPTG_VPTG", "Link_VPTG_VPTG", "LinkVPTGNum"}
                                   : VptgLinkNames{"Links_VPTG_VTG", "Link_VPTG_VTG", "VTGNum"};
}

// The link containers of a document, one per kind in the order its first link is met;
// attrs writes a link's own attributes, given the names of its kind.
template <typename Link, typename Attrs>
void writeLinks(Writer& w, const QList<Link>& links, Attrs attrs)
{
    using Kind = decltype(Link::Kind);
    // Links are grouped by kind even when they interleave. Kinds DE, VPTG, DE give one Links_DE_DE
    // container holding both DE links, followed by Links_DE_VPTG.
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

// A list with its items, their attributes and their own lists.
template <typename Item>
void writeList(Writer& w, const QList<Item>& items)
{
    constexpr ListNames n = listNames<Item>;
    // An empty list still writes an empty container when writtenEmpty is set, e.g. an empty
    // <DEs/>.
    if (items.isEmpty() && !n.writtenEmpty)
        return;
    w.start(QLatin1String(n.container));
    for (const Item& i : items) {
        w.start(QLatin1String(n.item));
        // The generic lambda lets each member's type pick its Writer overload; lists recurses into
        // the item's sub-lists.
        attributes(i, [&](const char* name, const auto& value) { w.attribute(QLatin1String(name), value); });
        lists(i, [&](const auto& list) { writeList(w, list); });
        w.end();
    }
    w.end();
}

// ---- Reading ------------------------------------------------------------------------------

// The attributes of an element, copied out of the reader: what the reader hands out
// shares its whole buffer, which a node must not keep alive.
class XAttrs {
public:
    void assign(const QXmlStreamAttributes& from)
    {
        // The names and values are converted to QStrings, which detaches them from the reader's
        // buffer.
        m_items.clear();
        m_items.reserve(from.size());
        for (const QXmlStreamAttribute& a : from)
            m_items.push_back({a.name().toString(), a.value().toString()});
    }
    bool isEmpty() const { return m_items.empty(); }
    bool hasAttribute(QLatin1String name) const { return find(name) != nullptr; }
    QStringView value(QLatin1String name) const
    {
        // A missing attribute gives a null view, which reads as an empty string and fails toInt.
        const QString* v = find(name);
        return v ? QStringView(*v) : QStringView();
    }

private:
    const QString* find(QLatin1String name) const
    {
        // A linear search is enough because checkSizes has already bounded the attributes per
        // element.
        for (const auto& [n, v] : m_items)
            if (n == name)
                return &v;
        return nullptr;
    }
    std::vector<std::pair<QString, QString>> m_items;
};

struct XNode {
    QString name;
    // The element's text line is kept for messages raised after parsing, when the reader has
    // already moved on.
    qint64 line = 0;
    XAttrs attrs;
    std::vector<XNode> kids;
};

// The reader checks an element's attributes for duplicates pairwise and holds every value
// it reads, so these limits must hold before it sees the bytes.
void checkSizes(QByteArrayView bytes)
{
    // The limits are checked before the stream reader runs; a fault reports the byte offset where
    // it was found.
    const qw::XmlSizeFault fault = qw::checkXmlSizes(bytes, {MaxElementAttributes, MaxAttributes, MaxValueLength, true});
    if (!fault)
        return;
    const qsizetype line = bytes.first(fault.offset).count('\n') + 1;
    switch (fault.kind) {
    case qw::XmlSizeFault::ElementAttributes:
        throw ExchangeError(QStringLiteral("строка %1: у элемента больше %2 атрибутов").arg(line).arg(MaxElementAttributes));
    case qw::XmlSizeFault::Attributes:
        throw ExchangeError(QStringLiteral("строка %1: в документе больше %2 атрибутов").arg(line).arg(MaxAttributes));
    default:
        throw ExchangeError(QStringLiteral("строка %1: значение длиннее %2 символов").arg(line).arg(MaxValueLength));
    }
}

// What the user can do about a file in another encoding.
const char* const SaveAsUtf8 = "; сохраните файл в кодировке UTF-8 и повторите импорт";

// The encoding the XML declaration names, empty without one. A declaration that can name
// Windows-1251 is in ASCII bytes.
QString declaredEncoding(QByteArrayView bytes)
{
    // Without "<?xml" at the very start, for example after a UTF-8 byte order mark, no encoding
    // name is found here; the reader's own declaration check in parseDom still applies.
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf(QByteArrayView("?>"));
    if (end < 0)
        return {};
    // Either quote style is accepted, and the name is limited to letters, digits, dot, underscore
    // and hyphen.
    static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"));
    return encoding.match(QString::fromLatin1(bytes.first(end))).captured(1);
}

bool isCp1251(QStringView name)
{
    // Both spellings are accepted, in any case.
    return name.compare(QLatin1String("windows-1251"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("cp1251"), Qt::CaseInsensitive) == 0;
}

bool isUtf16(QStringView name)
{
    for (const char* n : {"UTF-16", "UTF-16LE", "UTF-16BE"})
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A document's text, read as a general XML reader reads it for the encodings a school's
// files come in: UTF-8 (the one the writer uses), UTF-16 with its byte order mark, and
// Windows-1251 when the declaration names it (what a Russian editor saves). The size
// limits are checked on the text's UTF-8 form, as for a UTF-8 file.
struct DocumentText {
    QString text;
    // Applied by parseDom to the encoding the reader finds in the declaration after decoding. A
    // UTF-8 file that starts with a byte order mark and declares windows-1251 fails there.
    bool (*declarationFits)(QStringView);
};

DocumentText decodeDocument(const QByteArray& bytes)
{
    const QByteArrayView view(bytes);
    // A UTF-16 byte order mark in either order; the first byte tells the byte order.
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        const bool littleEndian = view.front() == '\xFF';
        // A code unit takes two bytes, so an odd size means the content was cut off.
        if (view.size() % 2 != 0)
            throw ExchangeError(QStringLiteral("содержимое в кодировке UTF-16 обрезано") + QString::fromUtf8(SaveAsUtf8));
        // Minus one for the byte order mark: 10 bytes give 4 characters.
        QString text(view.size() / 2 - 1, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // For little-endian the low byte comes first; for big-endian the pair is swapped.
            const auto lo = uchar(view[2 + 2 * i + (littleEndian ? 0 : 1)]);
            const auto hi = uchar(view[2 + 2 * i + (littleEndian ? 1 : 0)]);
            text[i] = QChar(char16_t(lo | hi << 8));
        }
        // Unpaired surrogates are refused.
        if (!QStringView(text).isValidUtf16())
            throw ExchangeError(QStringLiteral("содержимое не в кодировке UTF-16, хотя начинается с её метки") +
                                QString::fromUtf8(SaveAsUtf8));
        // The limits are measured on the UTF-8 form of the decoded text, so a UTF-16 file is
        // limited like the same text in UTF-8.
        checkSizes(text.toUtf8());
        return {text, isUtf16};
    }
    // "<" as UTF-16 without a byte order mark: a zero byte before or after it.
    if (view.size() >= 2 && ((view[0] == '<' && view[1] == '\0') || (view[0] == '\0' && view[1] == '<')))
        throw ExchangeError(QStringLiteral("содержимое в кодировке UTF-16 без метки порядка байтов") +
                            QString::fromUtf8(SaveAsUtf8));
    const QString declared = declaredEncoding(view);
    if (isCp1251(declared)) {
        // A declaration that names Windows-1251 is decoded byte by byte through the code page.
        QString text = qw::Cp1251::decode(view);
        checkSizes(text.toUtf8());
        return {text, isCp1251};
    }
    // Any other declared name is refused, for example KOI8-R; no name at all counts as UTF-8.
    if (!declared.isEmpty() && declared.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        throw ExchangeError(QStringLiteral("строка 1: объявлена кодировка «%1», ожидается UTF-8").arg(declared) +
                            QString::fromUtf8(SaveAsUtf8));
    if (!view.isValidUtf8())
        throw ExchangeError(QStringLiteral("содержимое не в кодировке UTF-8") + QString::fromUtf8(SaveAsUtf8));
    checkSizes(view);
    QString text = QString::fromUtf8(bytes);
    // A UTF-8 byte order mark at the start of the decoded text is removed.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // A declaration the reader finds in UTF-8 text must name UTF-8, in any case.
    return {text, [](QStringView name) { return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0; }};
}

// A fault of the XML reader as a Russian sentence: the faults a hand-edited file shows by
// their meaning, any other with the reader's own text as detail.
QString xmlFault(const QString& english)
{
    struct Known {
        const char* pattern;
        const char* russian;
    };
    // The patterns are anchored to the reader's whole English message; the captured parts fill the
    // placeholders in order.
    static const Known known[] = {
        {R"(^Opening and ending tag mismatch\.$)", "открывающий и закрывающий теги не совпадают"},
        {R"(^Entity '(.*)' not declared\.$)", "сущность «%1» не объявлена; замените её самим символом"},
        {R"(^Start tag expected\.$)", "ожидается открывающий тег элемента"},
        {R"(^Premature end of document\.$)", "документ обрывается раньше конца"},
        {R"(^Extra content at end of document\.$)", "после корневого элемента есть лишнее содержимое"},
        {R"(^Attribute '(.*)' redefined\.$)", "атрибут «%1» записан дважды"},
        {R"(^Expected '(.*)', but got '(.*)'\.$)", "ожидается «%1», а записано «%2»"},
        {R"(^Unexpected '(.*)'\.$)", "неожиданный текст «%1»"},
        {R"(^Invalid XML character\.$)", "недопустимый в XML символ"},
        {R"(^Invalid entity value\.$)", "неверная ссылка на символ"},
        {R"(^Invalid character reference\.$)", "неверная ссылка на символ"},
    };
    for (const Known& k : known) {
        const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(k.pattern)).match(english);
        if (!m.hasMatch())
            continue;
        QString text = QString::fromUtf8(k.russian);
        // Example: "Attribute 'Name' redefined." gives "атрибут «Name» записан дважды".
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            text = text.arg(m.captured(i));
        return QStringLiteral("документ XML повреждён: ") + text;
    }
    // An unmatched message is kept in English in parentheses after a \r line break.
    return QStringLiteral("документ XML повреждён\r(%1)").arg(english);
}

XNode parseDom(const QByteArray& bytes, const QString& rootName)
{
    const DocumentText document = decodeDocument(bytes);
    const QString& text = document.text;

    // The reader gets the decoded text, so it does not decode the bytes a second time.
    QXmlStreamReader r(text);
    XNode root;
    std::vector<XNode*> stack;
    bool rootSeen = false;
    int elements = 0;
    // fail puts the reader's current text line into the message.
    const auto fail = [&](const QString& what) {
        return ExchangeError(QStringLiteral("строка %1: %2").arg(r.lineNumber()).arg(what));
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartDocument: {
            // Example: a UTF-8 file whose declaration names UTF-16 is refused here, because
            // declarationFits accepts only UTF-8.
            const QString enc = r.documentEncoding().toString();
            if (!enc.isEmpty() && !document.declarationFits(enc))
                throw fail(QStringLiteral("объявлена кодировка «%1», ожидается UTF-8").arg(enc) +
                           QString::fromUtf8(SaveAsUtf8));
            break;
        }
        // A DTD or an entity reference stops the read at once instead of being expanded.
        case QXmlStreamReader::DTD:
            throw fail(QStringLiteral("объявление DTD не допускается"));
        case QXmlStreamReader::EntityReference:
            throw fail(QStringLiteral("ссылка на сущность «%1» не допускается").arg(r.name().toString()));
        case QXmlStreamReader::StartElement: {
            // The element about to open sits at depth stack.size()+1, so at most MaxDepth levels
            // of nesting are accepted.
            if (stack.size() >= static_cast<size_t>(MaxDepth))
                throw fail(QStringLiteral("вложенность элементов больше %1").arg(MaxDepth));
            // Every element counts, the root included.
            if (++elements > MaxElements)
                throw fail(QStringLiteral("в документе больше %1 элементов").arg(MaxElements));
            XNode* node;
            if (stack.empty()) {
                // After the root closes the stack is empty again, so a further start element is a
                // second root.
                if (rootSeen)
                    throw fail(QStringLiteral("второй корневой элемент"));
                rootSeen = true;
                if (r.name() != rootName)
                    throw fail(QStringLiteral("корневой элемент «%1», ожидается «%2»").arg(r.name().toString(), rootName));
                node = &root;
            } else {
                // Only the innermost open node's kids grow, and none of its kids is on the stack
                // at that moment, so a reallocation moves no node the stack points to.
                stack.back()->kids.emplace_back();
                node = &stack.back()->kids.back();
            }
            node->name = r.name().toString();
            node->line = r.lineNumber();
            node->attrs.assign(r.attributes());
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader reports a tag mismatch as an error instead of an EndElement, so the stack
            // is not empty here.
            stack.pop_back();
            break;
        // Text, comments and processing instructions are ignored; only elements and attributes are
        // kept.
        default:
            break;
        }
    }
    // The reader's error ends the loop, and its message is turned into Russian here.
    if (r.hasError())
        throw fail(xmlFault(r.errorString()));
    // An empty or whitespace-only document ends the loop without a root.
    if (!rootSeen)
        throw ExchangeError(QStringLiteral("документ не содержит элемента «%1»").arg(rootName));
    return root;
}

class Mapper {
public:
    // The report is held by reference and must outlive the Mapper; its counters only grow.
    Mapper(ReadReport& report, const QLocale& locale) : m_report(report), m_locale(locale) {}

    bool has(const XNode& n, const char* name) const { return n.attrs.hasAttribute(QLatin1String(name)); }

    QString text(const XNode& n, const char* name)
    {
        QString v = n.attrs.value(QLatin1String(name)).toString();
        // A letter written as its base and a combining mark is one letter of the code page.
        if (std::any_of(v.cbegin(), v.cend(), [](QChar ch) { return qw::Cp1251::byteFor(ch.unicode()) < 0; }))
            v = v.normalized(QString::NormalizationForm_C);
        for (QChar& ch : v) {
            // Whatever still has no byte becomes '?', and each such replacement is counted.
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
        // Text that is not a whole number in int range fails and raises notNumber with the text
        // found.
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
        // parseFloat accepts both "1,5" and "1.5" whatever the locale.
        const std::optional<double> v = parseFloat(n.attrs.value(QLatin1String(name)).toString(), m_locale);
        if (!v)
            throw notNumber(n, name);
        return *v;
    }

    // Also used for root attributes that only some links require.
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

    // A list item's attribute, by the type of its member.
    void read(const XNode& n, const char* name, QString& value) { value = text(n, name); }
    void read(const XNode& n, const char* name, int& value) { value = reqInt(n, name); }
    void read(const XNode& n, const char* name, std::optional<int>& value) { value = optInt(n, name); }
    void read(const XNode& n, const char* name, double& value) { value = reqFloat(n, name); }
    void read(const XNode& n, const char* name, Unkept) { optText(n, name); }

    // Counts the children whose names the format does not define at this place.
    void known(const XNode& n, const QVarLengthArray<const char*, 8>& names)
    {
        // An empty name list counts every child as unknown, as readLinks uses it for link items,
        // which have no children.
        for (const XNode& k : n.kids) {
            bool ok = false;
            for (const char* name : names)
                ok = ok || k.name == QLatin1String(name);
            if (!ok)
                ++m_report.unknownElements;
        }
    }

    // The items of every container of that name in document order (an absent container is
    // empty): a file merged by pasting may hold a list in two containers, and an item left
    // unread would be taken for one the file no longer has.
    void items(const XNode& parent, const char* container, const char* item,
               const std::function<void(const XNode&)>& each)
    {
        // Elements inside the container that are not items are counted as unknown and skipped.
        for (const XNode& c : parent.kids) {
            if (c.name != QLatin1String(container))
                continue;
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
    // The kinds are ordered by their first container in the document, so writing them again keeps
    // that order.
    QList<Kind> order;
    for (const XNode& c : root.kids)
        for (Kind kind : all)
            if (c.name == QLatin1String(names(kind).container) && !order.contains(kind))
                order.append(kind);
    for (Kind kind : order) {
        const auto n = names(kind);
        m.items(root, n.container, n.item, [&](const XNode& i) {
            // Link items have no child elements, so any child is counted as unknown.
            m.known(i, {});
            read(kind, n, i);
        });
    }
}

// The items of a list, each with its attributes and its own lists.
template <typename Item>
void readList(Mapper& m, const XNode& parent, QList<Item>& items)
{
    constexpr ListNames n = listNames<Item>;
    m.items(parent, n.container, n.item, [&](const XNode& node) {
        // Each item starts from its default values, which stay in place for attributes that are
        // read as absent.
        Item i;
        QVarLengthArray<const char*, 8> containers;
        // The names of the item's sub-list containers are collected, so known counts every other
        // child as unknown.
        lists(i, [&](const auto& list) { containers.append(listNamesOf<decltype(list)>.container); });
        m.known(node, containers);
        // auto&& binds to the item's member, so the overload of Mapper::read that matches the
        // member's type fills it.
        attributes(i, [&](const char* name, auto&& value) { m.read(node, name, value); });
        // Sub-lists are read recursively, in the same order writeList writes them.
        lists(i, [&](auto& list) { readList(m, node, list); });
        items.append(i);
    });
}

template <typename T>
T load(const QString& path, const QString& entry, const QLocale& locale, ReadReport& report,
       T (*read)(const QByteArray&, ReadReport&, const QLocale&))
{
    // An archive error and a format error are both rethrown naming the entry and the file; other
    // exceptions pass through unchanged.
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
    // The root carries attributes only when HasRow is set; readSubject sets HasRow back from the
    // presence of any root attribute.
    if (doc.HasRow) {
        w.number(QStringLiteral("ID"), doc.ID);
        w.text(QStringLiteral("Name"), doc.Name);
        // An empty optional is written as 0, so these attributes are always present and read back
        // as 0, not as empty.
        w.number(QStringLiteral("EduStage"), doc.EduStage.value_or(0));
        w.number(QStringLiteral("EduLevel"), doc.EduLevel.value_or(0));
        w.text(QStringLiteral("FullNum"), doc.FullNum);
        w.number(QStringLiteral("MPID"), doc.MPID.value_or(0));
        w.text(QStringLiteral("MPName"), doc.MPName);
        w.number(QStringLiteral("MPType"), doc.MPType.value_or(0));
        // The link's name is written only together with its id.
        if (doc.SbjLinkID) {
            w.number(QStringLiteral("SbjLinkID"), *doc.SbjLinkID);
            w.text(QStringLiteral("SbjLinkName"), doc.SbjLinkName);
        }
    }
    writeList(w, doc.DEs);
    writeList(w, doc.Paras);
    writeLinks(w, doc.Links, [&](const DELink& l, const DELinkNames& n) {
        // For DE links IsInLink is a plain number, written first; readSubject requires it.
        if (l.Kind == DELinkKind::DE)
            w.number(QStringLiteral("IsInLink"), l.IsInLink);
        w.text(QStringLiteral("DENum"), l.DENum);
        w.text(QLatin1String(n.linked), l.LinkedNum);
        if (n.subject)
            w.text(QLatin1String(n.subject), l.SubjectName);
        // For EXDE and IntrDE links IsInLink holds the inverse of FromFar: FromFar true writes 0
        // and false writes 1.
        if (l.Kind == DELinkKind::EXDE || l.Kind == DELinkKind::IntrDE) {
            w.number(QStringLiteral("IsInLink"), l.FromFar ? 0 : 1);
            if (!l.MPName.isEmpty())
                w.text(QStringLiteral("MPName"), l.MPName);
        }
        // An empty name is left out; reading a missing one gives an empty string again.
        if (!l.LinkedName.isEmpty())
            w.text(QStringLiteral("LinkedName"), l.LinkedName);
    });
    w.end();
    return w.finish();
}

namespace {

qsizetype countItems(const XNode& Container, const QString& Item)
{
    // Only the direct children with that exact name are counted.
    return std::count_if(Container.kids.cbegin(), Container.kids.cend(),
                         [&](const XNode& k) { return k.name == Item; });
}

// A link container holds items of its name without the plural "s": Links_DE_DE holds
// Link_DE_DE items.
qsizetype countLinks(const XNode& Container)
{
    // Example: Links_DE_DE without its fifth character gives Link_DE_DE.
    return countItems(Container, QString(Container.name).remove(4, 1));
}

void checkItemCount(qsizetype Items, int Cap, const char* What)
{
    // Example message: a cap of 100 with 120 items gives "в документе больше 100 … (их 120)".
    if (Items > Cap)
        throw ExchangeError(
            QStringLiteral("в документе больше %1 %2 (их %3)").arg(Cap).arg(QString::fromUtf8(What)).arg(Items));
}

// The sections, units and links of a subject document, counted on its elements before
// any is read: a file beyond MaxSubjectItems is refused before it is mapped or shown.
void checkSubjectItems(const XNode& root)
{
    const QString des = QStringLiteral("DEs");
    const QString de = QStringLiteral("DE");
    const QString para = QStringLiteral("KRV3_Para");
    // Example: 2 top-level DEs, one Para holding 3 DEs, and 4 links give 2 + 1 + 3 + 4 = 10 items.
    qsizetype items = 0;
    for (const XNode& k : root.kids) {
        if (k.name == des) {
            items += countItems(k, de);
        } else if (k.name == QLatin1String("KRV3_Paras")) {
            for (const XNode& p : k.kids) {
                if (p.name != para)
                    continue;
                ++items;
                for (const XNode& c : p.kids)
                    if (c.name == des)
                        items += countItems(c, de);
            }
        } else if (k.name.startsWith(QLatin1String("Links_DE_"))) {
            items += countLinks(k);
        }
    }
    checkItemCount(items, MaxSubjectItems, "разделов, единиц и связей");
}

// The same for a planned-results document and MaxVptgItems: its folders, planned results
// (at the top and in folders), their concrete skills and its links.
void checkVptgItems(const XNode& root)
{
    const QString vptgs = QStringLiteral("VPTGS");
    const QString vptg = QStringLiteral("VPTG");
    const auto results = [&](const XNode& Owner) {
        qsizetype n = 0;
        for (const XNode& c : Owner.kids) {
            if (c.name != vptgs)
                continue;
            for (const XNode& v : c.kids) {
                if (v.name != vptg)
                    continue;
                ++n;
                for (const XNode& s : v.kids)
                    if (s.name == QLatin1String("Concretes"))
                        n += countItems(s, QStringLiteral("Concrete"));
            }
        }
        return n;
    };
    // Example: one top-level result with 2 skills, plus one folder holding one result with no
    // skills, gives 3 + (1 + 1) = 5 items.
    qsizetype items = results(root);
    for (const XNode& k : root.kids) {
        if (k.name == QLatin1String("VPTGFolders")) {
            for (const XNode& f : k.kids)
                if (f.name == QLatin1String("VPTGFolder"))
                    items += 1 + results(f);
        } else if (k.name.startsWith(QLatin1String("Links_VPTG_"))) {
            items += countLinks(k);
        }
    }
    checkItemCount(items, MaxVptgItems, "папок, планируемых результатов, умений и связей");
}

// The same for a theme-plan document and MaxThemePlanItems: the themes of its plans, the
// units each theme names and its works.
void checkThemePlanItems(const XNode& root)
{
    qsizetype items = 0;
    for (const XNode& plans : root.kids) {
        if (plans.name != QLatin1String("ThemePlans"))
            continue;
        for (const XNode& plan : plans.kids)
            for (const XNode& themes : plan.kids) {
                // The plan's name is checked inside the loop, so the children of anything other
                // than a ThemePlan are skipped.
                if (plan.name != QLatin1String("ThemePlan") || themes.name != QLatin1String("Themes"))
                    continue;
                for (const XNode& theme : themes.kids) {
                    if (theme.name != QLatin1String("Theme"))
                        continue;
                    ++items;
                    for (const XNode& c : theme.kids) {
                        if (c.name == QLatin1String("TPDes"))
                            items += countItems(c, QStringLiteral("TPDE"));
                        else if (c.name == QLatin1String("ThemeItems"))
                            items += countItems(c, QStringLiteral("ThemeItem"));
                    }
                }
            }
    }
    checkItemCount(items, MaxThemePlanItems, "тем, единиц тем и работ");
}

} // namespace

SubjectFile readSubject(const QByteArray& xml, ReadReport& report, const QLocale& locale)
{
    const XNode root = parseDom(xml, QStringLiteral("KRV3_Subject"));
    // The cap is checked on the raw tree before any attribute is mapped or any count goes into the
    // report.
    checkSubjectItems(root);
    Mapper m(report, locale);
    m.known(root, {"DEs", "KRV3_Paras", "Links_DE_DE", "Links_DE_CoreDE", "Links_DE_VPTG", "Links_DE_Sbj",
                   "Links_DE_EXDE", "Links_DE_IntrDE"});
    SubjectFile doc;
    doc.HasRow = !root.attrs.isEmpty();
    // A missing ID gives 0; a present ID that is not a number fails the read.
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

    readList(m, root, doc.DEs);
    readList(m, root, doc.Paras);

    readLinks(m, root, AllDELinkKinds, [&](DELinkKind kind, const DELinkNames& n, const XNode& i) {
        DELink l;
        l.Kind = kind;
        if (kind == DELinkKind::DE)
            l.IsInLink = m.reqInt(i, "IsInLink");
        l.DENum = m.text(i, "DENum");
        l.LinkedNum = m.text(i, n.linked);
        if (n.subject)
            l.SubjectName = m.text(i, n.subject);
        if (kind == DELinkKind::EXDE || kind == DELinkKind::IntrDE) {
            // A missing IsInLink means not FromFar and Stated false; a stored 0 gives FromFar
            // true, and any other value gives false, both with Stated true.
            const std::optional<int> stored = m.optInt(i, "IsInLink");
            l.FromFar = stored.value_or(1) == 0;
            l.Stated = stored.has_value();
            l.MPName = m.text(i, "MPName");
        }
        l.LinkedName = m.text(i, "LinkedName");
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
    writeList(w, doc.VPTGS);
    writeList(w, doc.Folders);
    writeLinks(w, doc.Links, [&](const VptgLink& l, const VptgLinkNames& n) {
        w.text(QStringLiteral("VPTGNum"), l.VPTGNum);
        w.text(QLatin1String(n.linked), l.LinkedNum);
        // A link to another subject's set carries that subject's name and, when it has one, its
        // MPName; otherwise a VPTG link is marked OwnSet="1".
        if (!l.LinkSubjectName.isEmpty()) {
            w.text(QStringLiteral("LinkSubjectName"), l.LinkSubjectName);
            if (!l.LinkMPName.isEmpty())
                w.text(QStringLiteral("LinkMPName"), l.LinkMPName);
        } else if (l.Kind == VptgLinkKind::VPTG) {
            w.number(QStringLiteral("OwnSet"), 1);
        }
        if (!l.LinkedName.isEmpty())
            w.text(QStringLiteral("LinkedName"), l.LinkedName);
    });
    w.end();
    return w.finish();
}

VptgSetFile readVptgSet(const QByteArray& xml, ReadReport& report, const QLocale& locale)
{
    const XNode root = parseDom(xml, QStringLiteral("KRV3_VptgSet"));
    checkVptgItems(root);
    Mapper m(report, locale);
    m.known(root, {"VPTGS", "VPTGFolders", "Links_VPTG_VPTG", "Links_VPTG_VTG"});
    VptgSetFile doc;
    doc.HasRow = !root.attrs.isEmpty();
    doc.ID = m.optInt(root, "ID").value_or(0);
    doc.Name = m.text(root, "Name");
    doc.SubjectName = m.text(root, "SubjectName");
    doc.MPName = m.text(root, "MPName");
    // EduLevelID is read only so that a value that is not a number fails the import; it is not
    // kept.
    m.optInt(root, "EduLevelID");
    readList(m, root, doc.VPTGS);
    readList(m, root, doc.Folders);
    readLinks(m, root, {VptgLinkKind::VPTG, VptgLinkKind::VTG},
              [&](VptgLinkKind kind, const VptgLinkNames& n, const XNode& i) {
                  // Both names are read for every kind; the subject fields start empty and are
                  // filled only for VPTG links.
                  VptgLink l{kind, m.text(i, "VPTGNum"), m.text(i, n.linked), {}, {}};
                  if (kind == VptgLinkKind::VPTG) {
                      l.LinkSubjectName = m.text(i, "LinkSubjectName");
                      l.LinkMPName = m.text(i, "LinkMPName");
                      // The set counts as stated when the link names a subject or carries
                      // OwnSet="1".
                      l.SetStated = !l.LinkSubjectName.isEmpty() || m.optInt(i, "OwnSet").value_or(0) == 1;
                  }
                  l.LinkedName = m.text(i, "LinkedName");
                  doc.Links.append(l);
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
    // The ThemePlans container is written only when there is at least one plan.
    if (!doc.ThemePlans.isEmpty()) {
        w.start(QStringLiteral("ThemePlans"));
        for (const ThemePlanData& p : doc.ThemePlans) {
            w.start(QStringLiteral("ThemePlan"));
            // The plan's ID is always written, and readTPBand requires it.
            w.number(QStringLiteral("ID"), p.ID);
            if (p.HasRow) {
                w.text(QStringLiteral("Name"), p.Name);
                // An empty teacher name is written as no attribute at all, and reads back as an
                // empty optional.
                if (p.TeacherName && !p.TeacherName->isEmpty())
                    w.text(QStringLiteral("TeacherName"), *p.TeacherName);
                w.number(QStringLiteral("ApplyYear"), p.ApplyYear);
                // Each of these texts is written only when set; an empty but set value still
                // writes an empty attribute.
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
            writeList(w, p.Parallels);
            writeList(w, p.Themes);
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
    checkThemePlanItems(root);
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
    // As for the planned-results set, EduLevelID is read only to check that it is a number.
    m.optInt(root, "EduLevelID");
    m.items(root, "ThemePlans", "ThemePlan", [&](const XNode& n) {
        m.known(n, {"Parallels", "Themes"});
        ThemePlanData p;
        p.ID = m.reqInt(n, "ID");
        // A plan counts as having its row when it carries Name or ApplyYear; with neither, only
        // its ID and lists come back.
        p.HasRow = m.has(n, "Name") || m.has(n, "ApplyYear");
        p.Name = m.text(n, "Name");
        p.TeacherName = m.optText(n, "TeacherName");
        p.ApplyYear = m.optInt(n, "ApplyYear").value_or(0);
        p.Note = m.optText(n, "Note");
        p.TeacherCategory = m.optText(n, "TeacherCategory");
        p.StudyProgram = m.optText(n, "StudyProgram");
        p.ProgramEditor = m.optText(n, "ProgramEditor");
        p.SubjectSystem = m.optText(n, "SubjectSystem");
        readList(m, n, p.Parallels);
        readList(m, n, p.Themes);
        doc.ThemePlans.append(p);
    });
    return doc;
}

// ---- Archives -----------------------------------------------------------------------------

SubjectFile loadSubject(const QString& path, ReadReport& report, const QLocale& locale)
{
    // Each loader reads its entry from the archive at path and maps it with the matching reader.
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
    // A missing entry or a format error in one document is ignored, and the next document is still
    // tried; any other exception leaves the function.
    const auto attempt = [&](const QString& entry, const std::function<void(const QByteArray&)>& read) {
        try {
            read(qw::ZipArchive::readEntryFromBytes(archive, entry));
        } catch (const qw::ArchiveError&) {
        } catch (const ExchangeError&) {
        }
    };
    ReadReport report;
    // The documents are read under a Russian locale, and the report is discarded afterwards.
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    attempt(SubjectEntry, [&](const QByteArray& b) { readSubject(b, report, locale); });
    attempt(VptgEntry, [&](const QByteArray& b) { readVptgSet(b, report, locale); });
    attempt(ThemePlansEntry, [&](const QByteArray& b) { readTPBand(b, report, locale); });
}

} // namespace krv3x

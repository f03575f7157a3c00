/*
 * Converts report templates to and from XML whose root "report" element carries a format tag and a
 * version. saveTemplate writes styles, then queries, then pages, with each page's own objects
 * before its bands, and omits most attributes that hold their default. loadTemplate first checks
 * the byte size and the attribute counts and lengths. A Reader then walks the elements through
 * next(), which counts them and their nesting against TemplateLimits. Each read method consumes
 * its element up to its own end tag, attribute helpers validate values, and every problem throws
 * ReportError. After parsing, each sub-report object inside a band must name another page that is
 * marked as a sub-report page.
 */
#include "platform/report/TemplateXml.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"
#include "platform/text/XmlSizes.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace qw {

namespace {

// Required value of the root's "format" attribute; without it read() reports that the data is not
// a template at all, rather than a damaged one.
const char* const kFormatName = "qw-report";

// One row of the table that links a band type to its XML name.
struct BandTypeEntry {
    BandType type;
    const char* name;
};

// Shared by bandTypeName for writing and readBand for reading, so renaming an entry changes both
// directions of the format. A type missing here would be written as type="" and skipped when read.
const BandTypeEntry kBandTypes[] = {
    {BandType::ReportTitle, "report-title"},
    {BandType::PageHeader, "page-header"},
    {BandType::PageFooter, "page-footer"},
    {BandType::ColumnHeader, "column-header"},
    {BandType::Header, "header"},
    {BandType::MasterData, "master-data"},
    {BandType::DetailData, "detail-data"},
    {BandType::GroupHeader, "group-header"},
    {BandType::Child, "child"},
    {BandType::ReportSummary, "report-summary"},
};

// Twelve significant digits in 'g' form: 297 gives "297", 0.25 gives "0.25", and 0.1+0.2 gives
// "0.3" rather than 0.30000000000000004. Values that need more digits than that do not read back
// bit for bit.
QString num(double v)
{
    return QString::number(v, 'g', 12);
}

// Writes "#rrggbb" with no alpha, the only form color() accepts when reading.
QString colorText(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// Produces space-separated words in a fixed order. The result is empty when no flag is set, and
// writeFont then leaves the attribute out. readFont clears all four flags whenever the attribute
// is present.
QString fontStyleText(const FontSpec& f)
{
    QStringList parts;
    if (f.bold)
        parts << QStringLiteral("bold");
    if (f.italic)
        parts << QStringLiteral("italic");
    if (f.underline)
        parts << QStringLiteral("underline");
    if (f.strikeOut)
        parts << QStringLiteral("strikeout");
    return parts.join(QLatin1Char(' '));
}

// The names match those readObject compares. Left is never written because writeObject skips
// defaults, and the reader maps an absent or unknown value to Left.
QString alignText(HAlign a)
{
    switch (a) {
    case HAlign::Left: return QStringLiteral("left");
    case HAlign::Center: return QStringLiteral("center");
    case HAlign::Right: return QStringLiteral("right");
    case HAlign::Justify: return QStringLiteral("justify");
    }
    return {};
}

// Top is never written. The reader maps an absent or unknown value to Top.
QString vAlignText(VAlign a)
{
    switch (a) {
    case VAlign::Top: return QStringLiteral("top");
    case VAlign::Center: return QStringLiteral("center");
    case VAlign::Bottom: return QStringLiteral("bottom");
    }
    return {};
}

// Returns "all" for four sides, otherwise a list: left and bottom give "left bottom".
// readFrameSides accepts both forms.
QString frameText(const FrameSpec& f)
{
    if (f.left && f.top && f.right && f.bottom)
        return QStringLiteral("all");
    QStringList parts;
    if (f.left)
        parts << QStringLiteral("left");
    if (f.top)
        parts << QStringLiteral("top");
    if (f.right)
        parts << QStringLiteral("right");
    if (f.bottom)
        parts << QStringLiteral("bottom");
    return parts.join(QLatin1Char(' '));
}

// Family and size are always written, so a read restores them even when they equal the defaults.
// Colour is written only when it is not black. readFont keeps the colour already in the FontSpec
// when the attribute is absent.
void writeFont(QXmlStreamWriter& w, const FontSpec& f)
{
    w.writeAttribute(QStringLiteral("font-family"), f.family);
    w.writeAttribute(QStringLiteral("font-size"), num(f.size));
    const QString st = fontStyleText(f);
    if (!st.isEmpty())
        w.writeAttribute(QStringLiteral("font-style"), st);
    if (f.color != QColor(Qt::black))
        w.writeAttribute(QStringLiteral("font-color"), colorText(f.color));
}

// The four names are the ones readObject maps back to kinds. A value outside the enum falls back
// to a text element.
const char* objectElement(ObjectKind k)
{
    switch (k) {
    case ObjectKind::Text: return "text";
    case ObjectKind::Rich: return "rich";
    case ObjectKind::Line: return "line";
    case ObjectKind::Subreport: return "subreport";
    }
    return "text";
}

// Geometry is always written. Which other attributes follow depends on the kind, and for text and
// rich objects only values that differ from the defaults are written. Text goes out as character
// content, which the writer escapes.
void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    w.writeStartElement(QString::fromLatin1(objectElement(o.kind)));
    if (!o.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), num(o.x));
    w.writeAttribute(QStringLiteral("y"), num(o.y));
    w.writeAttribute(QStringLiteral("width"), num(o.width));
    w.writeAttribute(QStringLiteral("height"), num(o.height));
    if (!o.visible)
        w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
    // A sub-report object keeps only its geometry, visibility and target page. Its shift and
    // stretch flags are not written, although readObject reads them for every kind.
    if (o.kind == ObjectKind::Subreport) {
        w.writeAttribute(QStringLiteral("page"), o.page);
        w.writeEndElement();
        return;
    }
    // For a line, frame.width and frame.color describe the line itself. They go under "line-width"
    // and "color", not the frame-* names that text objects use.
    if (o.kind == ObjectKind::Line) {
        w.writeAttribute(QStringLiteral("line-width"), num(o.frame.width));
        if (o.frame.color != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("color"), colorText(o.frame.color));
        if (o.stretchToBand)
            w.writeAttribute(QStringLiteral("stretch-to-band"), QStringLiteral("1"));
        if (o.shift)
            w.writeAttribute(QStringLiteral("shift"), QStringLiteral("1"));
        w.writeEndElement();
        return;
    }
    if (!o.style.isEmpty())
        w.writeAttribute(QStringLiteral("style"), o.style);
    if (o.hasFont)
        writeFont(w, o.font);
    if (o.hAlign != HAlign::Left)
        w.writeAttribute(QStringLiteral("align"), alignText(o.hAlign));
    if (o.vAlign != VAlign::Top)
        w.writeAttribute(QStringLiteral("valign"), vAlignText(o.vAlign));
    if (!o.wordWrap)
        w.writeAttribute(QStringLiteral("word-wrap"), QStringLiteral("0"));
    if (o.grow)
        w.writeAttribute(QStringLiteral("grow"), QStringLiteral("1"));
    if (o.shift)
        w.writeAttribute(QStringLiteral("shift"), QStringLiteral("1"));
    if (o.stretchToBand)
        w.writeAttribute(QStringLiteral("stretch-to-band"), QStringLiteral("1"));
    // Width and colour are written only together with at least one side. An object with no side
    // set therefore reads back with the FrameSpec default width and colour.
    if (o.frame.any()) {
        w.writeAttribute(QStringLiteral("frame"), frameText(o.frame));
        w.writeAttribute(QStringLiteral("frame-width"), num(o.frame.width));
        if (o.frame.color != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("frame-color"), colorText(o.frame.color));
    }
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), colorText(o.fill));
    // An empty separator means "." and is left out. hideZeros is written whatever the kind.
    if (o.format.kind != DisplayFormat::Kind::None) {
        w.writeAttribute(QStringLiteral("format-kind"),
                         o.format.kind == DisplayFormat::Kind::Number ? QStringLiteral("number")
                                                                      : QStringLiteral("date"));
        w.writeAttribute(QStringLiteral("format"), o.format.format);
        if (!o.format.decimalSeparator.isEmpty())
            w.writeAttribute(QStringLiteral("decimal-separator"), o.format.decimalSeparator);
    }
    if (o.format.hideZeros)
        w.writeAttribute(QStringLiteral("hide-zeros"), QStringLiteral("1"));
    // Empty text writes no content. readText then returns an empty string for the element.
    if (!o.text.isEmpty())
        w.writeCharacters(o.text);
    w.writeEndElement();
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    // Parses the given bytes. The limits are held by reference and must outlive the Reader;
    // loadTemplate keeps both on its own stack.
    Reader(const QByteArray& bytes, const TemplateLimits& limits) : m_xml(bytes), m_limits(limits) {}

    ReportTemplate read();

private:
    // Adds the reader's current line number to the message. Both fail and tooBig always throw,
    // which lets flag() end on a fail call without a return.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Шаблон отчета поврежден: %1 (строка %2).")
                              .arg(what)
                              .arg(m_xml.lineNumber()));
    }
    // Reports a broken limit without a line number, using a message separate from the
    // damaged-template one.
    [[noreturn]] void tooBig(const QString& what) const
    {
        throw ReportError(QStringLiteral("Шаблон отчета превышает допустимый размер: %1.").arg(what));
    }

    // Advances to the next start or end element, enforcing the limits.
    QXmlStreamReader::TokenType next();
    bool nextChild(); // true at a child start element, false at the parent's end
    // Consumes the current element, which must just have been entered, through its matching end
    // tag.
    void skipElement();
    // Returns the character data of the current element and consumes it through its end tag.
    QString readText();

    QString attr(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }
    // The four attribute readers below return the default when the attribute is absent and fail on
    // a present but invalid value.
    double number(const char* name, double def, double lo, double hi) const;
    int integer(const char* name, int def, int lo, int hi) const;
    bool flag(const char* name, bool def) const;
    QColor color(const char* name) const;
    void readFont(FontSpec& f) const;
    void readFrameSides(FrameSpec& f) const;

    void readStyle(ReportTemplate& t);
    void readQuery(ReportTemplate& t);
    void readPage(ReportTemplate& t);
    void readBand(ReportPage& p);
    bool readObject(QList<ReportObject>& list, const FontSpec& pageFont);

    // Counts every start element seen in the document, including the root and elements nested in
    // text.
    QXmlStreamReader m_xml;
    const TemplateLimits& m_limits;
    int m_elements = 0;
    // Current nesting: 1 inside the root once read() has counted it, 0 after the root's end tag.
    int m_depth = 0;
};

// Skips characters, comments and processing instructions, returning only element boundaries. Both
// counters are checked on each start element before it is handed back. DTDs are refused, so no
// entity declarations are ever processed. Hitting the end of the document inside an element is an
// error, because callers only call this while an element is still open.
QXmlStreamReader::TokenType Reader::next()
{
    for (;;) {
        const auto tok = m_xml.readNext();
        switch (tok) {
        case QXmlStreamReader::StartElement:
            if (++m_elements > m_limits.maxElements)
                tooBig(QStringLiteral("более %1 элементов").arg(m_limits.maxElements));
            if (++m_depth > m_limits.maxDepth)
                tooBig(QStringLiteral("вложенность более %1").arg(m_limits.maxDepth));
            return tok;
        case QXmlStreamReader::EndElement:
            --m_depth;
            return tok;
        case QXmlStreamReader::DTD:
            fail(QStringLiteral("объявления DTD не допускаются"));
        case QXmlStreamReader::Invalid:
            fail(m_xml.errorString());
        case QXmlStreamReader::EndDocument:
            fail(QStringLiteral("неожиданный конец данных"));
        default:
            break;
        }
    }
}

// Call right after the parent's start element, or after the previous child has been consumed
// through its end tag. The next element token is then either a child's start or the parent's end.
// For <page><band/></page>: the first call returns true at band, readBand consumes it, and the
// second call meets </page> and returns false.
bool Reader::nextChild()
{
    return next() == QXmlStreamReader::StartElement;
}

// Records the depth of the element just entered and reads until an end tag drops below it. At <x>
// with depth 3, <y> raises it to 4, </y> lowers it to 3, and </x> lowers it to 2, which stops the
// loop. Skipped elements still count toward the limits.
void Reader::skipElement()
{
    const int depth = m_depth;
    while (m_depth >= depth)
        next();
}

// Concatenates character chunks, whether plain or CDATA, and drops nested elements together with
// their text. The length check runs after every chunk, so an over-long text fails as soon as it
// passes the limit.
QString Reader::readText()
{
    QString text;
    for (;;) {
        const auto tok = m_xml.readNext();
        if (tok == QXmlStreamReader::Characters) {
            text += m_xml.text();
            if (text.size() > m_limits.maxTextLength)
                tooBig(QStringLiteral("текст длиннее %1 знаков").arg(m_limits.maxTextLength));
        } else if (tok == QXmlStreamReader::EndElement) {
            --m_depth;
            return text;
        } else if (tok == QXmlStreamReader::StartElement) {
            // readNext bypasses next(), so the nested start is counted here by hand before
            // skipElement consumes it.
            ++m_depth;
            ++m_elements;
            skipElement();
        } else if (tok == QXmlStreamReader::Invalid) {
            fail(m_xml.errorString());
        } else if (tok == QXmlStreamReader::EndDocument) {
            fail(QStringLiteral("неожиданный конец данных"));
        }
    }
}

// Returns an absent attribute's default without a range check. A present value must parse, be
// finite (NaN and inf are refused) and lie within lo..hi inclusive; width="5" against lo 10 fails.
double Reader::number(const char* name, double def, double lo, double hi) const
{
    if (!has(name))
        return def;
    bool ok = false;
    const double v = attr(name).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi)
        fail(QStringLiteral("недопустимое значение %1=\"%2\"").arg(QLatin1String(name), attr(name)));
    return v;
}

// toInt refuses fractions such as "2.5" and values beyond int, so both fail, as do values outside
// lo..hi.
int Reader::integer(const char* name, int def, int lo, int hi) const
{
    if (!has(name))
        return def;
    bool ok = false;
    const int v = attr(name).toInt(&ok);
    if (!ok || v < lo || v > hi)
        fail(QStringLiteral("недопустимое значение %1=\"%2\"").arg(QLatin1String(name), attr(name)));
    return v;
}

// Only "1", "true", "0" and "false" are accepted. "yes" or "True" fails.
bool Reader::flag(const char* name, bool def) const
{
    if (!has(name))
        return def;
    const QString v = attr(name);
    if (v == QLatin1String("1") || v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false"))
        return false;
    fail(QStringLiteral("недопустимое значение %1=\"%2\"").arg(QLatin1String(name), v));
}

// An absent attribute gives an invalid QColor, which callers treat as "no fill". A present one
// must be '#' plus six characters that parse, so "#abc" and names such as "red" fail.
QColor Reader::color(const char* name) const
{
    if (!has(name))
        return {};
    const QString v = attr(name);
    QColor c;
    if (v.size() == 7 && v.startsWith(QLatin1Char('#')))
        c = QColor::fromString(v);
    if (!c.isValid())
        fail(QStringLiteral("недопустимый цвет %1=\"%2\"").arg(QLatin1String(name), v));
    return c;
}

// Changes only what is present, so the FontSpec passed in supplies the rest; for an object that is
// a copy of the page font. An empty font-style clears all four flags, and unknown words are
// ignored. Size is limited to 1..400 points.
void Reader::readFont(FontSpec& f) const
{
    if (has("font-family"))
        f.family = attr("font-family");
    f.size = number("font-size", f.size, 1, 400);
    if (has("font-style")) {
        f.bold = f.italic = f.underline = f.strikeOut = false;
        const QStringList parts = attr("font-style").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& p : parts) {
            if (p == QLatin1String("bold"))
                f.bold = true;
            else if (p == QLatin1String("italic"))
                f.italic = true;
            else if (p == QLatin1String("underline"))
                f.underline = true;
            else if (p == QLatin1String("strikeout"))
                f.strikeOut = true;
        }
    }
    if (has("font-color"))
        f.color = color("font-color");
}

// Only adds sides and never clears them. "all" sets all four, unknown words are ignored, and an
// absent attribute yields no parts.
void Reader::readFrameSides(FrameSpec& f) const
{
    const QStringList parts = attr("frame").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        if (p == QLatin1String("all"))
            f.left = f.top = f.right = f.bottom = true;
        else if (p == QLatin1String("left"))
            f.left = true;
        else if (p == QLatin1String("top"))
            f.top = true;
        else if (p == QLatin1String("right"))
            f.right = true;
        else if (p == QLatin1String("bottom"))
            f.bottom = true;
    }
}

// Reads the root, its children and the trailing data in that order, then checks that pages exist
// and that sub-report references resolve.
ReportTemplate Reader::read()
{
    // Prolog: find the root element.
    for (;;) {
        const auto tok = m_xml.readNext();
        if (tok == QXmlStreamReader::StartElement)
            break;
        if (tok == QXmlStreamReader::DTD)
            fail(QStringLiteral("объявления DTD не допускаются"));
        // Data with no element at all is reported as "not a template" rather than as a damaged
        // template.
        if (tok == QXmlStreamReader::Invalid || tok == QXmlStreamReader::EndDocument)
            throw ReportError(QStringLiteral("Данные не являются шаблоном отчета."));
    }
    // The root was read through readNext, so it is counted here. With depth 1, the root's end tag
    // brings depth to 0 and ends the child loop below.
    ++m_elements;
    ++m_depth;
    if (m_xml.name() != QLatin1String("report") || attr("format") != QLatin1String(kFormatName))
        throw ReportError(QStringLiteral("Данные не являются шаблоном отчета."));
    bool ok = false;
    // The version must be a positive integer. Older versions are read as the current one. Newer
    // versions get their own message, naming both numbers.
    const int version = attr("version").toInt(&ok);
    if (!ok || version < 1)
        fail(QStringLiteral("не указана версия формата"));
    if (version > kTemplateFormatVersion)
        throw ReportError(QStringLiteral("Шаблон отчета записан в формате версии %1, программа читает версии до %2.")
                              .arg(version)
                              .arg(kTemplateFormatVersion));

    ReportTemplate t;
    t.name = attr("name");
    // Styles, queries and pages may come in any order and are appended in document order. Any
    // other child is skipped together with its contents.
    while (nextChild()) {
        const auto n = m_xml.name();
        if (n == QLatin1String("style"))
            readStyle(t);
        else if (n == QLatin1String("query"))
            readQuery(t);
        else if (n == QLatin1String("page"))
            readPage(t);
        else
            skipElement();
    }
    // Anything after the root must be whitespace or comments.
    while (!m_xml.atEnd()) {
        // Reads raw tokens because next() would fail at the end of the document, which is expected
        // here.
        const auto tok = m_xml.readNext();
        if (tok == QXmlStreamReader::Invalid)
            fail(m_xml.errorString());
        if (tok == QXmlStreamReader::StartElement)
            fail(QStringLiteral("лишние данные после шаблона"));
    }
    // A template with no pages is refused even when it is otherwise well formed.
    if (t.pages.isEmpty())
        fail(QStringLiteral("нет ни одной страницы"));

    // References must resolve, or the engine would meet them half-way through a run.
    for (const ReportPage& p : t.pages) {
        for (const ReportBand& b : p.bands) {
            for (const ReportObject& o : b.objects) {
                if (o.kind == ObjectKind::Subreport) {
                    const ReportPage* sub = t.page(o.page);
                    if (!sub || !sub->subreport || sub == &p)
                        throw ReportError(QStringLiteral("Шаблон отчета поврежден: вложенный отчет \"%1\" ссылается на "
                                                         "отсутствующую страницу \"%2\".")
                                              .arg(o.name, o.page));
                }
            }
        }
    }
    return t;
}

// The count is checked before appending, so reaching maxStyles fails on the next style. Names may
// be empty or repeated; ReportTemplate::style returns the first match. Child elements are skipped.
void Reader::readStyle(ReportTemplate& t)
{
    if (t.styles.size() >= m_limits.maxStyles)
        tooBig(QStringLiteral("более %1 стилей").arg(m_limits.maxStyles));
    ReportStyle s;
    s.name = attr("name");
    readFont(s.font);
    s.fill = color("fill");
    t.styles.append(s);
    skipElement();
}

// Unlike readStyle, no skipElement follows the loop, because nextChild returning false has already
// consumed the query's end tag. A repeated <sql> replaces the earlier text. Parameters have a
// fixed cap of 1000.
void Reader::readQuery(ReportTemplate& t)
{
    if (t.queries.size() >= m_limits.maxQueries)
        tooBig(QStringLiteral("более %1 запросов").arg(m_limits.maxQueries));
    ReportQuery q;
    q.name = attr("name");
    if (q.name.isEmpty())
        fail(QStringLiteral("запрос без имени"));
    while (nextChild()) {
        if (m_xml.name() == QLatin1String("sql")) {
            q.sql = readText();
        } else if (m_xml.name() == QLatin1String("param")) {
            if (q.params.size() >= 1000)
                tooBig(QStringLiteral("слишком много параметров"));
            ReportQuery::Param p;
            p.name = attr("name");
            p.master = attr("master");
            p.field = attr("field");
            q.params.append(p);
            skipElement();
        } else {
            skipElement();
        }
    }
    t.queries.append(q);
}

// Width and height are read before the margins so the check below can use them. The font is read
// before the children so objects copy the finished page font. Children are bands or objects;
// anything else is skipped.
void Reader::readPage(ReportTemplate& t)
{
    if (t.pages.size() >= m_limits.maxPages)
        tooBig(QStringLiteral("более %1 страниц").arg(m_limits.maxPages));
    ReportPage p;
    p.name = attr("name");
    // A page no printer takes is refused here: its prepared pages would not load again.
    p.width = number("width", 210, 10, PreparedReport::kMaxPageSide);
    p.height = number("height", 297, 10, PreparedReport::kMaxPageSide);
    if (has("margins")) {
        const QStringList m = attr("margins").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        double v[4];
        bool good = m.size() == 4;
        for (int i = 0; good && i < 4; ++i) {
            // A failed parse clears good, which ends the loop before the range test uses the
            // value.
            v[i] = m[i].toDouble(&good);
            // Margins are given as "left top right bottom", for example "10 15 10 15". Each must
            // be finite and satisfy 0 <= v < 1000.
            good = good && std::isfinite(v[i]) && v[i] >= 0 && v[i] < 1000;
        }
        if (!good)
            fail(QStringLiteral("недопустимые поля страницы \"%1\"").arg(attr("margins")));
        p.marginLeft = v[0];
        p.marginTop = v[1];
        p.marginRight = v[2];
        p.marginBottom = v[3];
    }
    // Default margins are checked as well: a page 15 mm wide with no margins attribute has 10+10
    // >= 15 and fails.
    if (p.marginLeft + p.marginRight >= p.width || p.marginTop + p.marginBottom >= p.height)
        fail(QStringLiteral("поля страницы больше самой страницы"));
    readFont(p.font);
    p.subreport = flag("subreport", false);
    while (nextChild()) {
        if (m_xml.name() == QLatin1String("band"))
            readBand(p);
        else if (!readObject(p.objects, p.font))
            skipElement();
    }
    t.pages.append(p);
}

// The band limit is checked before the type, but a band of unknown type is never appended. Height
// is limited to 0..5000 mm and rows to 0..100000000. Objects take p.font, which readPage has
// already finished reading.
void Reader::readBand(ReportPage& p)
{
    if (p.bands.size() >= m_limits.maxBandsPerPage)
        tooBig(QStringLiteral("более %1 полос на странице").arg(m_limits.maxBandsPerPage));
    ReportBand b;
    const QString type = attr("type");
    bool known = false;
    // The names in the table are distinct, so at most one entry matches even without a break.
    for (const BandTypeEntry& e : kBandTypes) {
        if (type == QLatin1String(e.name)) {
            b.type = e.type;
            known = true;
        }
    }
    if (!known) {
        // A band of a kind this program does not know is left out with everything on it.
        skipElement();
        return;
    }
    b.name = attr("name");
    b.height = number("height", 0, 0, 5000);
    b.dataset = attr("dataset");
    b.rowCount = integer("rows", 0, 0, 100000000);
    b.condition = attr("condition");
    b.outline = attr("outline");
    b.keepWithData = flag("keep-with-data", false);
    b.stretch = flag("stretch", false);
    b.allowSplit = flag("allow-split", false);
    b.printIfDetailEmpty = flag("print-if-detail-empty", false);
    b.visible = flag("visible", true);
    b.child = attr("child");
    while (nextChild()) {
        if (!readObject(b.objects, p.font))
            skipElement();
    }
    p.bands.append(b);
}

// Returns false for an element name it does not know, without consuming it, so the caller skips
// it. Otherwise it consumes the element through its end tag and appends the object. The limit
// applies per list: the page's own objects, or one band's objects.
bool Reader::readObject(QList<ReportObject>& list, const FontSpec& pageFont)
{
    ObjectKind kind;
    const auto n = m_xml.name();
    if (n == QLatin1String("text"))
        kind = ObjectKind::Text;
    else if (n == QLatin1String("rich"))
        kind = ObjectKind::Rich;
    else if (n == QLatin1String("line"))
        kind = ObjectKind::Line;
    else if (n == QLatin1String("subreport"))
        kind = ObjectKind::Subreport;
    else
        return false;
    if (list.size() >= m_limits.maxObjectsPerContainer)
        tooBig(QStringLiteral("более %1 объектов в одной полосе").arg(m_limits.maxObjectsPerContainer));

    ReportObject o;
    o.kind = kind;
    o.name = attr("name");
    // Positions may be negative, down to -5000 mm. Sizes range from 0 to 5000 mm.
    o.x = number("x", 0, -5000, 5000);
    o.y = number("y", 0, -5000, 5000);
    o.width = number("width", 0, 0, 5000);
    o.height = number("height", 0, 0, 5000);
    o.visible = flag("visible", true);
    o.shift = flag("shift", false);
    o.stretchToBand = flag("stretch-to-band", false);
    if (kind == ObjectKind::Subreport) {
        o.page = attr("page");
        skipElement();
        list.append(o);
        return true;
    }
    if (kind == ObjectKind::Line) {
        o.frame.width = number("line-width", o.frame.width, 0, 100);
        if (has("color"))
            o.frame.color = color("color");
        skipElement();
        list.append(o);
        return true;
    }
    o.style = attr("style");
    // Any one font attribute gives the object its own font, seeded from the page font.
    // font-size="12" alone keeps the page's family, styles and colour.
    o.hasFont = has("font-family") || has("font-size") || has("font-style") || has("font-color");
    if (o.hasFont) {
        o.font = pageFont;
        readFont(o.font);
    }
    // Unknown align and valign values fall back to Left and Top without an error, unlike the
    // flags.
    const QString a = attr("align");
    if (a == QLatin1String("center"))
        o.hAlign = HAlign::Center;
    else if (a == QLatin1String("right"))
        o.hAlign = HAlign::Right;
    else if (a == QLatin1String("justify"))
        o.hAlign = HAlign::Justify;
    const QString va = attr("valign");
    if (va == QLatin1String("center"))
        o.vAlign = VAlign::Center;
    else if (va == QLatin1String("bottom"))
        o.vAlign = VAlign::Bottom;
    o.wordWrap = flag("word-wrap", true);
    o.grow = flag("grow", false);
    readFrameSides(o.frame);
    o.frame.width = number("frame-width", o.frame.width, 0, 100);
    if (has("frame-color"))
        o.frame.color = color("frame-color");
    o.fill = color("fill");
    // An unknown or absent format-kind leaves None. The format string and separator are still read
    // whatever the kind.
    const QString fk = attr("format-kind");
    if (fk == QLatin1String("number"))
        o.format.kind = DisplayFormat::Kind::Number;
    else if (fk == QLatin1String("date"))
        o.format.kind = DisplayFormat::Kind::Date;
    o.format.format = attr("format");
    o.format.decimalSeparator = attr("decimal-separator");
    // At most one character is allowed. An empty separator stands for ".".
    if (o.format.decimalSeparator.size() > 1)
        fail(QStringLiteral("десятичный разделитель длиннее одного знака"));
    o.format.hideZeros = flag("hide-zeros", false);
    // Reads the object's text and consumes its end tag. Nested elements inside the text are
    // dropped.
    o.text = readText();
    list.append(o);
    return true;
}

} // namespace

// Returns the XML name of a band type, or an empty string for a type missing from the table.
QString bandTypeName(BandType t)
{
    for (const BandTypeEntry& e : kBandTypes)
        if (e.type == t)
            return QString::fromLatin1(e.name);
    return {};
}

// Performs no validation. A template that loadTemplate would refuse, such as one with no pages, is
// written without complaint. Output is indented with one space.
QByteArray saveTemplate(const ReportTemplate& t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("format"), QString::fromLatin1(kFormatName));
    w.writeAttribute(QStringLiteral("version"), QString::number(kTemplateFormatVersion));
    if (!t.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), t.name);
    for (const ReportStyle& s : t.styles) {
        w.writeStartElement(QStringLiteral("style"));
        w.writeAttribute(QStringLiteral("name"), s.name);
        writeFont(w, s.font);
        if (s.fill.isValid())
            w.writeAttribute(QStringLiteral("fill"), colorText(s.fill));
        w.writeEndElement();
    }
    for (const ReportQuery& q : t.queries) {
        w.writeStartElement(QStringLiteral("query"));
        w.writeAttribute(QStringLiteral("name"), q.name);
        // The sql element is always written, even empty, and readText then returns "".
        w.writeTextElement(QStringLiteral("sql"), q.sql);
        for (const ReportQuery::Param& p : q.params) {
            w.writeStartElement(QStringLiteral("param"));
            w.writeAttribute(QStringLiteral("name"), p.name);
            // Without a master, the field is not written either, so a field set on a program-set
            // parameter is lost on save.
            if (!p.master.isEmpty()) {
                w.writeAttribute(QStringLiteral("master"), p.master);
                w.writeAttribute(QStringLiteral("field"), p.field);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const ReportPage& p : t.pages) {
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("name"), p.name);
        w.writeAttribute(QStringLiteral("width"), num(p.width));
        w.writeAttribute(QStringLiteral("height"), num(p.height));
        // The order is left, top, right, bottom, matching the v[0..3] order that readPage reads
        // back.
        w.writeAttribute(QStringLiteral("margins"), QStringLiteral("%1 %2 %3 %4")
                                                        .arg(num(p.marginLeft), num(p.marginTop),
                                                             num(p.marginRight), num(p.marginBottom)));
        writeFont(w, p.font);
        if (p.subreport)
            w.writeAttribute(QStringLiteral("subreport"), QStringLiteral("1"));
        for (const ReportObject& o : p.objects)
            writeObject(w, o);
        for (const ReportBand& b : p.bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
            if (!b.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), b.name);
            w.writeAttribute(QStringLiteral("height"), num(b.height));
            if (!b.dataset.isEmpty())
                w.writeAttribute(QStringLiteral("dataset"), b.dataset);
            if (b.rowCount != 0)
                w.writeAttribute(QStringLiteral("rows"), QString::number(b.rowCount));
            if (!b.condition.isEmpty())
                w.writeAttribute(QStringLiteral("condition"), b.condition);
            if (!b.outline.isEmpty())
                w.writeAttribute(QStringLiteral("outline"), b.outline);
            if (b.keepWithData)
                w.writeAttribute(QStringLiteral("keep-with-data"), QStringLiteral("1"));
            if (b.stretch)
                w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("1"));
            if (b.allowSplit)
                w.writeAttribute(QStringLiteral("allow-split"), QStringLiteral("1"));
            if (b.printIfDetailEmpty)
                w.writeAttribute(QStringLiteral("print-if-detail-empty"), QStringLiteral("1"));
            if (!b.visible)
                w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
            if (!b.child.isEmpty())
                w.writeAttribute(QStringLiteral("child"), b.child);
            for (const ReportObject& o : b.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

namespace {

// The XML reader compares an element's attributes pairwise and holds every value, so their
// numbers and lengths are checked before it sees the bytes.
void checkAttributes(const QByteArray& bytes, const TemplateLimits& limits)
{
    const XmlSizeFault fault = checkXmlSizes(
        bytes, {limits.maxAttributesPerElement, limits.maxAttributes, limits.maxAttributeLength, false});
    if (!fault)
        return;
    QString what;
    switch (fault.kind) {
    case XmlSizeFault::ElementAttributes:
        what = QStringLiteral("более %1 атрибутов у одного элемента").arg(limits.maxAttributesPerElement);
        break;
    case XmlSizeFault::Attributes:
        what = QStringLiteral("более %1 атрибутов").arg(limits.maxAttributes);
        break;
    default:
        what = QStringLiteral("значение атрибута длиннее %1 знаков").arg(limits.maxAttributeLength);
    }
    throw ReportError(QStringLiteral("Шаблон отчета превышает допустимый размер: %1.").arg(what));
}

} // namespace

// Checks run cheapest first: byte size, then whitespace-only data (reported as an empty template),
// then the attribute scan, and only then the XML parse.
ReportTemplate loadTemplate(const QByteArray& bytes, const TemplateLimits& limits)
{
    if (bytes.size() > limits.maxBytes)
        throw ReportError(QStringLiteral("Шаблон отчета превышает допустимый размер: более %1 байт.")
                              .arg(limits.maxBytes));
    if (bytes.trimmed().isEmpty())
        throw ReportError(QStringLiteral("Шаблон отчета пуст."));
    checkAttributes(bytes, limits);
    Reader r(bytes, limits);
    return r.read();
}

// The file size is checked before readAll, so an oversized file is never read into memory;
// loadTemplate checks the bytes again. Open and size errors already name the path. Errors from
// loadTemplate are rethrown with the path appended in parentheses. Only ReportError is caught.
ReportTemplate loadTemplateFile(const QString& path, const TemplateLimits& limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Не удалось открыть шаблон отчета \"%1\": %2").arg(path, f.errorString()));
    if (f.size() > limits.maxBytes)
        throw ReportError(QStringLiteral("Шаблон отчета \"%1\" превышает допустимый размер.").arg(path));
    try {
        return loadTemplate(f.readAll(), limits);
    } catch (const ReportError& e) {
        throw ReportError(QStringLiteral("%1 (%2)").arg(e.message(), path));
    }
}

} // namespace qw

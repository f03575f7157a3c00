#include "platform/report/ReportEngine.h"

#include "platform/report/LayoutItem.h"
#include "platform/report/QueryDataSource.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/TextLayouter.h"

#include "platform/db/Transaction.h"

#include <QTextDocument>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

namespace qw {

namespace {

constexpr double kEps = 1e-6;
constexpr double kPad = 0.5;         // mm between a text object's frame and its text
constexpr int kMaxSubreportDepth = 8;
// What the limit on laid out bands and objects counts, as its refusal names it.
const QString kObjectsWhat = QStringLiteral("полос и объектов");

struct LaidObject {
    double top = 0, height = 0;
    double designTop = 0, designBottom = 0; // where it was before growing/shifting
    double left = 0, right = 0;
    LayoutItems items; // y relative to `top`, x relative to the band's left edge
};

struct LaidBand {
    double height = 0;
    bool allowSplit = false;
    QString outline; // the band's outline entry, empty for none
    int outlineLevel = 0;
    std::vector<LaidObject> objects;
};

// One data band with what belongs to it.
struct DataNode {
    const ReportBand* band = nullptr;
    QList<const ReportBand*> groups; // outer to inner
    const ReportBand* header = nullptr;
    QList<DataNode> details;
};

struct PageStructure {
    const ReportBand* title = nullptr;
    const ReportBand* pageHeader = nullptr;
    const ReportBand* pageFooter = nullptr;
    const ReportBand* columnHeader = nullptr;
    const ReportBand* summary = nullptr;
    QList<DataNode> masters;
};

PageStructure parseStructure(const ReportPage& p)
{
    PageStructure s;
    QList<const ReportBand*> groups;
    const ReportBand* header = nullptr;
    for (const ReportBand& b : p.bands) {
        switch (b.type) {
        case BandType::ReportTitle: s.title = &b; break;
        case BandType::PageHeader: s.pageHeader = &b; break;
        case BandType::PageFooter: s.pageFooter = &b; break;
        case BandType::ColumnHeader: s.columnHeader = &b; break;
        case BandType::ReportSummary: s.summary = &b; break;
        case BandType::Child: break;
        case BandType::GroupHeader: groups.append(&b); break;
        case BandType::Header: header = &b; break;
        case BandType::MasterData:
        case BandType::DetailData: {
            DataNode n;
            n.band = &b;
            n.groups = groups;
            n.header = header;
            groups.clear();
            header = nullptr;
            if (b.type == BandType::DetailData && !s.masters.isEmpty())
                s.masters.last().details.append(n);
            else
                s.masters.append(n);
            break;
        }
        }
    }
    return s;
}

// Largest s' <= s at which no atomic item of `items` is cut; keepers count as atomic
// unless nothing would be left above the cut then (a table row taller than a sheet).
double splitPoint(const LayoutItems& items, double s, bool honourKeepers = true)
{
    const double requested = s;
    for (bool changed = true; changed;) {
        changed = false;
        for (const LayoutItem& it : items) {
            if (it.cuttable || (it.keeper && !honourKeepers))
                continue;
            if (it.top() < s - kEps && it.bottom() > s + kEps) {
                s = it.top();
                changed = true;
            }
        }
    }
    if (s <= kEps && honourKeepers)
        return splitPoint(items, requested, false);
    return s;
}

void cutItems(const LayoutItems& items, double s, LayoutItems& first, LayoutItems& rest)
{
    for (const LayoutItem& it : items) {
        if (it.bottom() <= s + kEps) {
            first.push_back(it);
        } else if (it.top() >= s - kEps) {
            LayoutItem r = it;
            r.moveBy(0, -s);
            rest.push_back(r);
        } else {
            // A fill or a vertical line across the cut: a piece on each side.
            LayoutItem a = it, b = it;
            if (it.item.kind == PreparedItem::Kind::Line) {
                a.item.rect = QRectF(QPointF(it.item.rect.left(), it.top()), QPointF(it.item.rect.right(), s));
                b.item.rect = QRectF(QPointF(it.item.rect.left(), 0), QPointF(it.item.rect.right(), it.bottom() - s));
            } else {
                a.item.rect.setBottom(s);
                b.item.rect = QRectF(it.item.rect.left(), 0, it.item.rect.width(), it.bottom() - s);
            }
            first.push_back(a);
            rest.push_back(b);
        }
    }
}

bool hasText(const LayoutItems& items)
{
    return std::any_of(items.begin(), items.end(),
                       [](const LayoutItem& i) { return i.item.kind == PreparedItem::Kind::Text; });
}

// Splits a band so that its first part is at most `avail` high; every object is cut at
// its own last whole line.
void splitBand(const LaidBand& b, double avail, LaidBand& first, LaidBand& rest)
{
    first = LaidBand{};
    rest = LaidBand{};
    first.allowSplit = rest.allowSplit = b.allowSplit;
    struct Moved {
        LaidObject obj;
        double origTop, origBottom, restBottomBefore;
    };
    std::vector<Moved> moved;
    for (const LaidObject& o : b.objects) {
        const double bottom = o.top + o.height;
        if (bottom <= avail + kEps) {
            first.objects.push_back(o);
            continue;
        }
        if (o.top >= avail - kEps) {
            LaidObject r = o;
            r.top = o.top - avail;
            moved.push_back({r, o.top, bottom, bottom - avail});
            continue;
        }
        const double s = splitPoint(o.items, avail - o.top);
        if (s <= kEps) {
            LaidObject r = o;
            r.top = 0;
            moved.push_back({r, o.top, bottom, bottom - avail});
            continue;
        }
        LaidObject a = o, r = o;
        a.items.clear();
        r.items.clear();
        cutItems(o.items, s, a.items, r.items);
        a.height = s;
        r.top = 0;
        r.height = o.height - s;
        first.objects.push_back(a);
        moved.push_back({r, o.top, bottom, bottom - avail});
    }
    // What continues keeps its order: an object that was below another one stays below
    // what is left of it.
    std::sort(moved.begin(), moved.end(), [](const Moved& x, const Moved& y) { return x.origTop < y.origTop; });
    for (size_t i = 0; i < moved.size(); ++i) {
        Moved& m = moved[i];
        for (size_t j = 0; j < i; ++j) {
            const Moved& a = moved[j];
            const bool overlap = a.obj.left < m.obj.right - kEps && m.obj.left < a.obj.right - kEps;
            if (!overlap || a.origBottom > m.origTop + kEps)
                continue;
            const double minTop = a.obj.top + a.obj.height + (m.origTop - a.origBottom);
            m.obj.top = std::max(m.obj.top, minTop);
        }
        rest.objects.push_back(m.obj);
    }
    first.height = avail;
    for (const LaidObject& o : rest.objects)
        rest.height = std::max(rest.height, o.top + o.height);
    // The rest of a band keeps at least the design gap under its objects.
    rest.height = std::max(rest.height, b.height - avail);
    if (rest.objects.empty())
        rest.height = 0;
}

double firstLineBottom(const LaidBand& b)
{
    double best = b.height;
    for (const LaidObject& o : b.objects)
        for (const LayoutItem& it : o.items)
            if (it.item.kind == PreparedItem::Kind::Text)
                best = std::min(best, o.top + it.bottom());
    return best;
}

QByteArray richBytes(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    const QString s = v.toString();
    if (!s.trimmed().startsWith(QLatin1String("{\\rtf")))
        return s.toUtf8();
    // RTF held as text: characters beyond ASCII go in as \uN escapes.
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 128)
            out.append(char(c.unicode()));
        else
            out.append("\\u" + QByteArray::number(qint16(c.unicode())) + "?");
    }
    return out;
}

// Where [TotalPages#] went into an evaluated text while the pages are still being counted.
struct TotalSpot {
    qsizetype at = 0, length = 0;
};
using TotalSpots = std::vector<TotalSpot>;

class Sink {
public:
    virtual ~Sink() = default;
    virtual void put(LaidBand&& band, bool keepWithNext) = 0;
};

} // namespace

// ---------------------------------------------------------------- the run

class ReportRun {
public:
    ReportRun(const ReportTemplate& t, ReportContext& ctx, PreparedReport& out, int totalPages)
        : m_t(t), m_ctx(ctx), m_out(out), m_totalPages(totalPages), m_hook(this)
    {
    }

    void run();

    // hook access
    QString bandName() const { return m_band ? m_band->name : QString(); }
    ObjectState* state(const QString& name) const
    {
        for (ObjectState* s : m_states)
            if (s->name == name)
                return s;
        return nullptr;
    }
    int line() const { return m_line; }
    int page() const { return m_page; }
    QVariant fieldValue(const QString& dataset, const QString& field) const
    {
        DataSource* ds = findDataset(dataset);
        if (ds)
            touch(ds);
        return ds && !ds->eof() ? ds->value(field) : QVariant();
    }
    void setBandVisible(const QString& name, bool visible)
    {
        for (const ReportPage& p : m_t.pages)
            for (const ReportBand& b : p.bands)
                if (b.name == name)
                    m_bandVisible[&b] = visible;
    }

    // used by the sinks
    LaidBand layoutBand(const ReportBand& b, const ReportPage& page, bool callHooks = true);
    void pageStarted(int number)
    {
        m_page = number;
        if (m_ctx.progress)
            m_ctx.progress(number - m_pageBase);
    }
    // Fills the page total into the texts laid out while it was not known. False when the
    // report must be laid out again with the total: it printed where it cannot be filled in
    // afterwards, or a text with the total takes other lines than with the page's number.
    bool fillTotal(int total);
    PreparedReport& out() { return m_out; }
    int pageBase() const { return m_pageBase; }
    // Counts what a preparation makes against its limit.
    static void tooLarge(qint64& made, qint64 more, qint64 limit, const QString& what)
    {
        made += more;
        if (made > limit)
            throw ReportError::tooLarge(limit, what);
    }

private:
    friend class PageSink;

    void setupDatasets();
    DataSource* findDataset(const QString& name) const;
    DataSource* needDataset(const QString& name) const;

    void printBody(const ReportPage& page, const PageStructure& s, Sink& sink, bool withTitle = true);
    void printTitle(const ReportPage& page, const PageStructure& s, Sink& sink);
    void printNode(const ReportPage& page, const DataNode& n, Sink& sink);
    void printBand(const ReportBand& b, const ReportPage& page, Sink& sink, bool keep, int line);
    bool bandVisible(const ReportBand* b) const { return m_bandVisible.value(b, b->visible); }
    bool nodeHasRows(const DataNode& n);

    QVariant evalExpr(const QString& expr) const;
    // Notes where the page total went when it is not known yet (`spots`: in a text that
    // can be filled in afterwards).
    void totalRead(TotalSpots* spots, qsizetype at, qsizetype length) const;
    // A dataset read outside of a band (objects on the page, a title) shows its first row.
    // A dataset read outside its own band opens at its first use; a detail opens again
    // when its master has moved on, so a master band shows the detail of its own row.
    void touch(DataSource* ds) const
    {
        if (!m_opened.contains(ds) || ds->masterMoved()) {
            m_opened.insert(ds);
            ds->open();
            ds->first();
        }
    }
    void opened(DataSource* ds) const { m_opened.insert(ds); }
    QString evalText(const QString& text, const DisplayFormat& fmt, TotalSpots* spots = nullptr) const;
    LaidObject layoutObject(const ReportObject& o, ObjectState* st, const ReportPage& page,
                            const TotalSpots& spots = {});
    void layoutSubreport(const ReportObject& o, LaidObject& lo);

    const ReportTemplate& m_t;
    ReportContext& m_ctx;
    PreparedReport& m_out;
    int m_totalPages;
    int m_pageBase = 0;
    int m_page = 0;
    int m_line = 0;
    int m_subDepth = 0;
    int m_outlineLevel = 0;
    qint64 m_objects = 0; // bands and objects laid out
    qint64 m_items = 0;   // drawn on pages
    ReportHookContext m_hook;
    const ReportBand* m_band = nullptr;
    QList<ObjectState*> m_states;
    QHash<const ReportBand*, bool> m_bandVisible;
    QHash<QString, DataSource*> m_datasets; // lower-case names
    mutable QSet<DataSource*> m_opened;
    std::vector<std::unique_ptr<DataSource>> m_owned;
    std::unique_ptr<Transaction> m_transaction;
    std::list<ReportBand> m_implicitBands;

    // The page total, while m_totalPages < 0: every text that prints it is laid out with the
    // page's own number, as its lines are kept, and filled in once the pages are counted.
    struct DeferredText {
        QString text; // as printed with the page's number
        TotalSpots spots;
        DisplayFormat format;
        FontSpec font;
        double width = 0;
        HAlign align = HAlign::Left;
        bool wordWrap = true;
        LayoutItems lines; // as laid out
        double height = 0;
        std::vector<double> xMoves; // every move across, in order, up to the page's margin
    };
    struct PlacedLine {
        int text, part, page, index;
        double marginLeft;
    };
    std::vector<DeferredText> m_deferred;
    std::vector<PlacedLine> m_placed;
    mutable int m_totalReads = 0;
    mutable bool m_totalElsewhere = false; // printed where it cannot be filled in afterwards
};

// ---------------------------------------------------------------- sinks

namespace {

// Stacks bands in a column: what a sub-report prints.
class ColumnSink : public Sink {
public:
    void put(LaidBand&& b, bool) override
    {
        for (LaidObject& o : b.objects) {
            for (LayoutItem& it : o.items) {
                it.moveBy(0, y + o.top);
                items.push_back(std::move(it));
            }
        }
        y += b.height;
    }
    LayoutItems items;
    double y = 0;
};

} // namespace

// Lays bands out on sheets: page header, column header, body, page footer.
class PageSink : public Sink {
public:
    PageSink(ReportRun& run, const ReportPage& page, const PageStructure& s) : m_run(run), m_page(page), m_s(s) {}

    void put(LaidBand&& b, bool keepWithNext) override
    {
        if (keepWithNext) {
            m_pending.push_back(std::move(b));
            return;
        }
        if (!m_pending.empty()) {
            double need = b.allowSplit ? firstLineBottom(b) : b.height;
            for (const LaidBand& p : m_pending)
                need += p.height;
            ensurePage();
            if (m_y + need > m_bottom + kEps && !m_fresh)
                newPage();
            flushPending();
        }
        place(std::move(b));
    }

    void start() { ensurePage(); }

    void finish()
    {
        flushPending();
        ensurePage();
        finishPage();
    }

    std::function<void()> firstPageBody;

private:
    void flushPending()
    {
        std::vector<LaidBand> pending;
        pending.swap(m_pending);
        for (LaidBand& p : pending)
            place(std::move(p));
    }

    void ensurePage()
    {
        if (m_index < 0)
            newPage();
    }

    void newPage()
    {
        if (m_index >= 0)
            finishPage();
        qint64 pages = m_run.out().pages.size();
        ReportRun::tooLarge(pages, 1, ReportEngine::kMaxPages, QStringLiteral("страниц"));
        PreparedPage page;
        page.width = m_page.width;
        page.height = m_page.height;
        page.marginLeft = m_page.marginLeft;
        page.marginTop = m_page.marginTop;
        page.marginRight = m_page.marginRight;
        page.marginBottom = m_page.marginBottom;
        m_run.out().pages.append(page);
        m_index = int(m_run.out().pages.size()) - 1;
        m_run.pageStarted(m_index + 1);
        m_y = m_page.marginTop;
        m_bottom = m_page.height - m_page.marginBottom;
        if (m_s.pageFooter && m_run.bandVisible(m_s.pageFooter))
            m_bottom -= m_s.pageFooter->height;
        m_fresh = true;
        for (const ReportBand* hb : {m_s.pageHeader, m_s.columnHeader}) {
            if (hb == m_s.columnHeader && firstPageBody) {
                auto body = std::move(firstPageBody);
                firstPageBody = nullptr;
                body();
            }
            if (hb && m_run.bandVisible(hb)) {
                LaidBand lb = m_run.layoutBand(*hb, m_page);
                draw(lb, m_y);
                m_y += lb.height;
            }
        }
    }

    void finishPage()
    {
        if (m_s.pageFooter && m_run.bandVisible(m_s.pageFooter)) {
            m_run.m_page = m_index + 1;
            LaidBand lb = m_run.layoutBand(*m_s.pageFooter, m_page);
            draw(lb, m_page.height - m_page.marginBottom - m_s.pageFooter->height);
        }
    }

    void draw(const LaidBand& b, double y)
    {
        PreparedPage& page = m_run.out().pages[m_index];
        qint64 items = 0;
        for (const LaidObject& o : b.objects)
            items += qint64(o.items.size());
        ReportRun::tooLarge(m_run.m_items, items, ReportEngine::kMaxItems, QStringLiteral("элементов на страницах"));
        for (const LaidObject& o : b.objects) {
            for (const LayoutItem& it : o.items) {
                if (it.keeper)
                    continue;
                if (it.deferred >= 0)
                    m_run.m_placed.push_back(
                        {it.deferred, it.deferredPart, m_index, int(page.items.size()), m_page.marginLeft});
                PreparedItem p = it.item;
                p.rect.translate(m_page.marginLeft, y + o.top);
                page.items.append(std::move(p));
            }
        }
    }

    void place(LaidBand&& band)
    {
        ensurePage();
        LaidBand b = std::move(band);
        // The outline entry points where the band starts to print.
        auto mark = [&] {
            if (!b.outline.isEmpty())
                m_run.out().outline.append({b.outline, m_index, m_y, b.outlineLevel});
            b.outline.clear();
        };
        for (int guard = 0; guard < 100000; ++guard) {
            const double avail = m_bottom - m_y;
            if (b.height <= avail + kEps) {
                mark();
                draw(b, m_y);
                m_y += b.height;
                if (b.height > kEps)
                    m_fresh = false;
                return;
            }
            // A band that cannot split, or splits off no line here, goes to a new sheet;
            // on a fresh sheet it is split all the same, or it would never fit.
            if (!b.allowSplit && !m_fresh) {
                newPage();
                continue;
            }
            LaidBand first, rest;
            splitBand(b, std::max(0.0, avail), first, rest);
            bool firstHasText = false;
            for (const LaidObject& o : first.objects)
                firstHasText = firstHasText || hasText(o.items);
            if (!firstHasText && !m_fresh) {
                newPage();
                continue;
            }
            if (!firstHasText && m_fresh) {
                // Not even one line fits on an empty sheet: give the first line its own sheet
                // and let it overflow rather than lose it.
                splitBand(b, std::max(avail, firstLineBottom(b)), first, rest);
            }
            mark();
            draw(first, m_y);
            m_fresh = false;
            if (rest.objects.empty())
                return;
            newPage();
            b = std::move(rest);
        }
    }

    ReportRun& m_run;
    const ReportPage& m_page;
    const PageStructure& m_s;
    std::vector<LaidBand> m_pending;
    int m_index = -1;
    double m_y = 0, m_bottom = 0;
    bool m_fresh = false;
};

// ---------------------------------------------------------------- hook context

void ObjectState::setRichContent(const QByteArray& rtfOrText)
{
    m_richSet = true;
    m_richBytes = rtfOrText;
    m_richDocument.reset();
}

void ObjectState::setRichContent(const QTextDocument& document)
{
    auto copy = std::make_shared<ReportRichDocument>();
    copyRichContent(document, copy.get());
    m_richSet = true;
    m_richBytes.clear();
    m_richDocument = std::move(copy);
}

QString ReportHookContext::bandName() const { return m_run->bandName(); }
ObjectState* ReportHookContext::object() const { return m_object; }
ObjectState* ReportHookContext::object(const QString& name) const { return m_run->state(name); }
int ReportHookContext::line() const { return m_run->line(); }
int ReportHookContext::page() const { return m_run->page(); }
QVariant ReportHookContext::value(const QString& ds, const QString& field) const { return m_run->fieldValue(ds, field); }
void ReportHookContext::setBandVisible(const QString& band, bool visible) { m_run->setBandVisible(band, visible); }

// ---------------------------------------------------------------- run

void ReportRun::setupDatasets()
{
    for (auto it = m_ctx.datasets.constBegin(); it != m_ctx.datasets.constEnd(); ++it)
        if (it.value())
            m_datasets.insert(it.key().toLower(), it.value());
    QList<const ReportQuery*> mine;
    for (const ReportQuery& q : m_t.queries) {
        if (m_datasets.contains(q.name.toLower()))
            continue;
        if (!m_ctx.database)
            throw ReportError(QStringLiteral("Нет соединения с базой данных для набора данных \"%1\".").arg(q.name));
        if (!m_transaction) {
            // A template's own queries only read: they run in a read-only transaction of
            // their own, whatever the template says.
            m_transaction = std::make_unique<Transaction>(m_ctx.database);
            m_transaction->setReadOnly(true);
            m_transaction->start();
        }
        auto src = std::make_unique<QueryDataSource>(q.name, m_ctx.database, m_transaction.get(), q.sql);
        // Every row lays out a band at least: a query with more rows than the run may lay
        // out is refused as soon as it has read that many, not after reading them all.
        src->setRowLimit(ReportEngine::kMaxObjects, kObjectsWhat);
        m_datasets.insert(q.name.toLower(), src.get());
        m_owned.push_back(std::move(src));
        mine.append(&q);
    }
    for (const ReportQuery* q : mine) {
        DataSource* ds = m_datasets.value(q->name.toLower());
        DataSource* master = nullptr;
        QList<DataSource::Link> links;
        for (const ReportQuery::Param& p : q->params) {
            if (p.master.isEmpty())
                continue;
            DataSource* m = m_datasets.value(p.master.toLower());
            if (!m || (master && m != master) || m == ds)
                throw ReportError(QStringLiteral("Набор данных \"%1\" ссылается на отсутствующий набор \"%2\".")
                                      .arg(q->name, p.master));
            master = m;
            links.append({p.name, p.field});
        }
        if (master)
            ds->setMaster(master, links);
        // Parameters the program set on the context's variables under the same name.
        for (const ReportQuery::Param& p : q->params)
            if (p.master.isEmpty() && m_ctx.variables.contains(p.name))
                ds->setParam(p.name, m_ctx.variables.value(p.name));
    }
}

DataSource* ReportRun::findDataset(const QString& name) const
{
    return m_datasets.value(name.toLower());
}

DataSource* ReportRun::needDataset(const QString& name) const
{
    DataSource* ds = findDataset(name);
    if (!ds)
        throw ReportError(QStringLiteral("Набор данных \"%1\" не найден.").arg(name));
    return ds;
}

void ReportRun::run()
{
    m_pageBase = int(m_out.pages.size());
    setupDatasets();
    for (const ReportPage& p : m_t.pages) {
        if (p.subreport)
            continue;
        const PageStructure s = parseStructure(p);
        PageSink sink(*this, p, s);
        // The title comes under the page header and above the column header of the
        // first sheet, so the sheet is started before anything else prints.
        sink.firstPageBody = [&] { printTitle(p, s, sink); };
        sink.start();
        printBody(p, s, sink, false);
        sink.finish();
    }
    for (auto& ds : m_owned)
        ds->close();
    if (m_transaction && m_transaction->active())
        m_transaction->commit();
}

void ReportRun::printBody(const ReportPage& page, const PageStructure& s, Sink& sink, bool withTitle)
{
    if (withTitle)
        printTitle(page, s, sink);
    for (const DataNode& n : s.masters)
        printNode(page, n, sink);
    if (s.summary)
        printBand(*s.summary, page, sink, false, 1);
}

void ReportRun::printTitle(const ReportPage& page, const PageStructure& s, Sink& sink)
{
    if (!page.objects.isEmpty()) {
        // Objects placed on the page itself print once, at the top, as a band that grows
        // and splits with them.
        ReportBand& b = m_implicitBands.emplace_back();
        b.type = BandType::ReportTitle;
        b.objects = page.objects;
        b.stretch = true;
        b.allowSplit = true;
        for (const ReportObject& o : page.objects)
            b.height = std::max(b.height, o.y + o.height);
        printBand(b, page, sink, false, 1);
    }
    if (s.title)
        printBand(*s.title, page, sink, false, 1);
}

bool ReportRun::nodeHasRows(const DataNode& n)
{
    if (n.band->dataset.isEmpty())
        return n.band->rowCount > 0;
    DataSource* ds = needDataset(n.band->dataset);
    opened(ds);
    ds->open();
    ds->first();
    return !ds->eof();
}

void ReportRun::printNode(const ReportPage& page, const DataNode& n, Sink& sink)
{
    DataSource* ds = n.band->dataset.isEmpty() ? nullptr : needDataset(n.band->dataset);
    const int count = n.band->rowCount;
    if (ds) {
        opened(ds);
        ds->open();
        ds->first();
        if (ds->eof())
            return;
    } else if (count <= 0) {
        return;
    }
    if (n.header)
        printBand(*n.header, page, sink, n.header->keepWithData, 0);

    QStringList groupValues;
    for (int i = 0; i < n.groups.size(); ++i)
        groupValues.append(QString());
    bool firstRow = true;
    int line = 0;
    while (ds ? !ds->eof() : line < count) {
        ++line;
        bool skip = false;
        if (!n.band->printIfDetailEmpty && !n.details.isEmpty()) {
            skip = true;
            for (const DataNode& d : n.details)
                if (nodeHasRows(d)) {
                    skip = false;
                    break;
                }
        }
        if (!skip) {
            int changed = -1;
            for (int g = 0; g < n.groups.size(); ++g) {
                const QString cond = n.groups[g]->condition;
                const QString v = cond.contains(QLatin1Char('[')) ? evalText(cond, {})
                                                                  : evalExpr(cond).toString();
                if ((firstRow || v != groupValues[g]) && changed < 0)
                    changed = g;
                groupValues[g] = v;
            }
            // A change of an outer group starts every inner one anew.
            const int level = m_outlineLevel;
            if (changed >= 0)
                for (int g = changed; g < n.groups.size(); ++g) {
                    m_outlineLevel = level + g;
                    printBand(*n.groups[g], page, sink, n.groups[g]->keepWithData, line);
                }
            m_outlineLevel = level + int(n.groups.size());
            printBand(*n.band, page, sink, false, line);
            ++m_outlineLevel;
            for (const DataNode& d : n.details)
                printNode(page, d, sink);
            m_outlineLevel = level;
            firstRow = false;
        }
        if (ds)
            ds->next();
    }
}

void ReportRun::printBand(const ReportBand& b, const ReportPage& page, Sink& sink, bool keep, int line)
{
    m_line = line;
    if (!bandVisible(&b) && !m_ctx.beforeBandPrint)
        return;
    LaidBand lb = layoutBand(b, page);
    if (!bandVisible(&b))
        return;
    if (!b.outline.isEmpty() && m_subDepth == 0) {
        lb.outline = evalText(b.outline, {}).simplified();
        lb.outlineLevel = std::min(m_outlineLevel, PreparedReport::kMaxOutlineLevel);
    }
    sink.put(std::move(lb), keep);
    if (!b.child.isEmpty()) {
        for (const ReportBand& c : page.bands) {
            if (c.name == b.child && c.type == BandType::Child && &c != &b) {
                printBand(c, page, sink, false, line);
                break;
            }
        }
    }
}

LaidBand ReportRun::layoutBand(const ReportBand& b, const ReportPage& page, bool callHooks)
{
    tooLarge(m_objects, 1 + b.objects.size(), ReportEngine::kMaxObjects, kObjectsWhat);
    const ReportBand* savedBand = m_band;
    const QList<ObjectState*> savedStates = m_states;
    m_band = &b;

    std::vector<ObjectState> states(size_t(b.objects.size()));
    m_states.clear();
    for (int i = 0; i < b.objects.size(); ++i) {
        const ReportObject& o = b.objects[i];
        ObjectState& st = states[size_t(i)];
        st.name = o.name;
        st.visible = o.visible;
        st.hAlign = o.hAlign;
        st.fill = o.fill;
        st.font = page.font;
        if (o.hasFont)
            st.font = o.font;
        if (!o.style.isEmpty()) {
            if (const ReportStyle* s = m_t.style(o.style)) {
                st.font = s->font;
                if (!st.fill.isValid())
                    st.fill = s->fill;
            }
        }
        m_states.append(&st);
    }

    if (callHooks && m_ctx.beforeBandPrint) {
        m_hook.m_object = nullptr;
        m_ctx.beforeBandPrint(m_hook);
    }
    LaidBand lb;
    lb.allowSplit = b.allowSplit;
    if (!bandVisible(&b)) {
        m_band = savedBand;
        m_states = savedStates;
        return lb;
    }
    std::vector<TotalSpots> spots(size_t(b.objects.size()));
    for (int i = 0; i < b.objects.size(); ++i) {
        const ReportObject& o = b.objects[i];
        ObjectState& st = states[size_t(i)];
        if (o.kind == ObjectKind::Text)
            st.text = evalText(o.text, o.format, m_totalPages < 0 ? &spots[size_t(i)] : nullptr);
        if ((o.kind == ObjectKind::Text || o.kind == ObjectKind::Rich) && callHooks && m_ctx.afterData) {
            const QString evaluated = st.text;
            m_hook.m_object = &st;
            m_ctx.afterData(m_hook);
            m_hook.m_object = nullptr;
            // A hook that rewrote the text leaves no place to fill the total into.
            if (!spots[size_t(i)].empty() && st.text != evaluated)
                m_totalElsewhere = true;
        }
    }

    // Lay out each object at its design place, then move the ones below grown objects.
    std::vector<int> order;
    for (int i = 0; i < b.objects.size(); ++i)
        if (states[size_t(i)].visible)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return b.objects[a].y < b.objects[c].y; });
    for (int i : order)
        lb.objects.push_back(layoutObject(b.objects[i], &states[size_t(i)], page, spots[size_t(i)]));
    // An object moves by as much as the lowest object above it that shares its columns ends
    // lower than designed; and a line of objects (the same design top: a label, its value,
    // the unit) moves together, so a label stays beside its value when only the value has
    // something grown above it. A line moved pushes what stands below it in turn, so this
    // runs until nothing moves further (each round only moves objects down).
    std::vector<double> shifted(order.size(), 0.0);
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < order.size(); ++i) {
            LaidObject& lo = lb.objects[i];
            if (!b.objects[order[i]].shift)
                continue;
            double delta = shifted[i];
            for (size_t j = 0; j < order.size(); ++j) {
                if (j == i)
                    continue;
                const LaidObject& a = lb.objects[j];
                const bool overlap = a.left < lo.right - kEps && lo.left < a.right - kEps;
                if (overlap && a.designBottom <= lo.designTop + kEps)
                    delta = std::max(delta, a.top + a.height - a.designBottom);
                if (b.objects[order[j]].shift && std::abs(a.designTop - lo.designTop) < kEps)
                    delta = std::max(delta, shifted[j]);
            }
            if (delta > shifted[i] + kEps) {
                lo.top = lo.designTop + delta;
                shifted[i] = delta;
                moved = true;
            }
        }
    }
    lb.height = b.height;
    if (b.stretch)
        for (const LaidObject& lo : lb.objects)
            lb.height = std::max(lb.height, lo.top + lo.height);

    // Final heights known: stretch to the band, then frames and fills.
    for (size_t i = 0; i < order.size(); ++i) {
        const ReportObject& o = b.objects[order[i]];
        const ObjectState& st = states[size_t(order[i])];
        LaidObject& lo = lb.objects[i];
        if (o.stretchToBand && lb.height - lo.top > lo.height)
            lo.height = lb.height - lo.top;
        if (o.kind == ObjectKind::Line) {
            LayoutItem li;
            li.item.kind = PreparedItem::Kind::Line;
            const double h = o.stretchToBand ? lo.height : o.height;
            li.item.rect = QRectF(QPointF(o.x, 0), QPointF(o.x + o.width, h));
            li.item.lineWidth = o.frame.width;
            li.item.color = o.frame.color.rgba();
            li.cuttable = o.width < kEps;
            lo.items.push_back(li);
            continue;
        }
        if (o.kind == ObjectKind::Subreport)
            continue;
        LayoutItems box;
        if (st.fill.isValid() && st.fill.alpha() > 0) {
            LayoutItem f;
            f.item.kind = PreparedItem::Kind::Rect;
            f.item.rect = QRectF(o.x, 0, o.width, lo.height);
            f.item.color = st.fill.rgba();
            f.cuttable = true;
            box.push_back(f);
        }
        LayoutItems frame;
        auto side = [&](double x1, double y1, double x2, double y2, bool cuttable) {
            LayoutItem l;
            l.item.kind = PreparedItem::Kind::Line;
            l.item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
            l.item.lineWidth = o.frame.width;
            l.item.color = o.frame.color.rgba();
            l.cuttable = cuttable;
            frame.push_back(l);
        };
        if (o.frame.left)
            side(o.x, 0, o.x, lo.height, true);
        if (o.frame.right)
            side(o.x + o.width, 0, o.x + o.width, lo.height, true);
        if (o.frame.top)
            side(o.x, 0, o.x + o.width, 0, false);
        if (o.frame.bottom)
            side(o.x, lo.height, o.x + o.width, lo.height, false);
        if (!box.empty())
            lo.items.insert(lo.items.begin(), box.begin(), box.end());
        lo.items.insert(lo.items.end(), frame.begin(), frame.end());
    }

    m_band = savedBand;
    m_states = savedStates;
    return lb;
}

LaidObject ReportRun::layoutObject(const ReportObject& o, ObjectState* st, const ReportPage&, const TotalSpots& spots)
{
    LaidObject lo;
    lo.top = lo.designTop = o.y;
    lo.height = o.height;
    lo.designBottom = o.y + o.height;
    lo.left = o.x;
    lo.right = o.x + o.width;
    switch (o.kind) {
    case ObjectKind::Line:
        return lo;
    case ObjectKind::Subreport:
        layoutSubreport(o, lo);
        return lo;
    case ObjectKind::Text:
    case ObjectKind::Rich:
        break;
    }
    const double innerWidth = std::max(0.1, o.width - 2 * kPad);
    double textHeight = 0;
    if (o.kind == ObjectKind::Text) {
        lo.items = layoutPlainText(st->text, st->font, innerWidth, st->hAlign, o.wordWrap, m_out, &textHeight);
        if (!spots.empty()) {
            const int entry = int(m_deferred.size());
            m_deferred.push_back({st->text, spots, o.format, st->font, innerWidth, st->hAlign, o.wordWrap, lo.items,
                                  textHeight, {o.x + kPad}});
            for (size_t k = 0; k < lo.items.size(); ++k) {
                lo.items[k].deferred = entry;
                lo.items[k].deferredPart = int(k);
            }
        }
    } else {
        ReportRichDocument doc;
        doc.setDefaultFont(reportFont(st->font));
        bool empty = false;
        if (st->m_richDocument) {
            copyRichContent(*st->m_richDocument, &doc);
            empty = doc.isEmpty();
        } else {
            QByteArray data;
            const QString src = o.text.trimmed();
            if (st->m_richSet)
                data = st->m_richBytes;
            else if (src.startsWith(QLatin1Char('[')) && src.endsWith(QLatin1Char(']')) &&
                     src.count(QLatin1Char('[')) == 1)
                data = richBytes(evalExpr(src.mid(1, src.size() - 2)));
            else
                data = richBytes(o.text);
            loadRichContent(data, &doc);
            empty = data.isEmpty();
        }
        lo.items = layoutRichText(doc, innerWidth, m_out, &textHeight);
        if (empty)
            textHeight = 0;
    }
    const double needed = textHeight + 2 * kPad;
    if (o.grow)
        lo.height = std::max(o.height, needed);
    double dy = kPad;
    if (!o.grow || needed < lo.height) {
        if (o.vAlign == VAlign::Center)
            dy = std::max(kPad, (lo.height - textHeight) / 2);
        else if (o.vAlign == VAlign::Bottom)
            dy = std::max(kPad, lo.height - kPad - textHeight);
    }
    LayoutItems kept;
    kept.reserve(lo.items.size());
    for (LayoutItem& it : lo.items) {
        it.moveBy(o.x + kPad, dy);
        // A fixed-size object shows the lines that fit; the first line always.
        if (!o.grow && !kept.empty() && it.bottom() > lo.height + kEps &&
            it.top() > kept.front().top() + kEps)
            continue;
        kept.push_back(std::move(it));
    }
    lo.items = std::move(kept);
    return lo;
}

void ReportRun::layoutSubreport(const ReportObject& o, LaidObject& lo)
{
    const ReportPage* sp = m_t.page(o.page);
    if (!sp)
        throw ReportError(QStringLiteral("Страница вложенного отчета \"%1\" не найдена.").arg(o.page));
    if (m_subDepth >= kMaxSubreportDepth)
        throw ReportError(QStringLiteral("Вложенные отчеты \"%1\" ссылаются друг на друга по кругу.").arg(o.page));
    ++m_subDepth;
    const int savedLine = m_line;
    ColumnSink sink;
    const PageStructure s = parseStructure(*sp);
    printBody(*sp, s, sink);
    m_line = savedLine;
    --m_subDepth;
    int lastDeferred = -1;
    for (LayoutItem& it : sink.items) {
        it.moveBy(o.x, 0);
        if (it.deferred >= 0 && it.deferred != lastDeferred) {
            // Each text's lines come one after another, and all of them move.
            m_deferred[size_t(it.deferred)].xMoves.push_back(o.x);
            lastDeferred = it.deferred;
        }
    }
    lo.items = std::move(sink.items);
    lo.height = std::max(o.height, sink.y);
}

QVariant ReportRun::evalExpr(const QString& input) const
{
    QString e = input.trimmed();
    if (e.startsWith(QLatin1Char('<')) && e.endsWith(QLatin1Char('>')))
        e = e.mid(1, e.size() - 2).trimmed();
    if (e == QLatin1String("Page#") || e == QLatin1String("Page"))
        return m_page;
    if (e == QLatin1String("TotalPages#") || e == QLatin1String("TotalPages")) {
        if (m_totalPages < 0)
            ++m_totalReads;
        return m_totalPages > 0 ? m_totalPages : m_page;
    }
    if (e == QLatin1String("Line#") || e == QLatin1String("Line"))
        return m_line;
    if (e == QLatin1String("Date"))
        return m_ctx.date.isValid() ? m_ctx.date : QDate::currentDate();
    if (e == QLatin1String("Time"))
        return QTime::currentTime();
    const qsizetype dot = e.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        if (DataSource* ds = findDataset(e.left(dot).trimmed())) {
            QString field = e.mid(dot + 1).trimmed();
            if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                field = field.mid(1, field.size() - 2);
            touch(ds);
            return ds->eof() ? QVariant() : ds->value(field);
        }
    }
    auto it = m_ctx.variables.constFind(e);
    if (it != m_ctx.variables.constEnd())
        return *it;
    if (m_ctx.getValue) {
        QVariant v;
        if (m_ctx.getValue(e, v))
            return v;
    }
    return {};
}

QString ReportRun::evalText(const QString& text, const DisplayFormat& fmt, TotalSpots* spots) const
{
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            out += c;
            ++i;
            continue;
        }
        // Find the matching bracket; quoted names may hold brackets.
        qsizetype j = i + 1;
        int depth = 1;
        bool quoted = false;
        for (; j < n; ++j) {
            const QChar d = text[j];
            if (d == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && d == QLatin1Char('['))
                ++depth;
            else if (!quoted && d == QLatin1Char(']') && --depth == 0)
                break;
        }
        if (j >= n) {
            out += text.mid(i);
            break;
        }
        const int reads = m_totalReads;
        const QString value = formatValue(evalExpr(text.mid(i + 1, j - i - 1)), fmt, m_ctx.decimalSeparator);
        if (m_totalReads != reads)
            totalRead(spots, out.size(), value.size());
        out += value;
        i = j + 1;
    }
    return out;
}

void ReportRun::totalRead(TotalSpots* spots, qsizetype at, qsizetype length) const
{
    if (spots)
        spots->push_back({at, length});
    else
        m_totalElsewhere = true;
}

bool ReportRun::fillTotal(int total)
{
    // Read anywhere but in a text's own expressions (a condition, an outline entry, a rich
    // text, an expression of a hook's choosing) it may have changed what printed.
    if (m_totalElsewhere)
        return false;
    std::vector<LayoutItems> filled(m_deferred.size());
    for (size_t d = 0; d < m_deferred.size(); ++d) {
        const DeferredText& t = m_deferred[d];
        QString text = t.text;
        for (auto s = t.spots.rbegin(); s != t.spots.rend(); ++s)
            text.replace(s->at, s->length, formatValue(total, t.format, m_ctx.decimalSeparator));
        double height = 0;
        filled[d] = layoutPlainText(text, t.font, t.width, t.align, t.wordWrap, m_out, &height);
        // The lines must stand where they stood, or the pages would break elsewhere.
        if (height != t.height || filled[d].size() != t.lines.size())
            return false;
        for (size_t k = 0; k < t.lines.size(); ++k) {
            const QRectF& was = t.lines[k].item.rect;
            const QRectF& now = filled[d][k].item.rect;
            if (now.top() != was.top() || now.height() != was.height())
                return false;
        }
    }
    for (const PlacedLine& p : m_placed) {
        const DeferredText& t = m_deferred[size_t(p.text)];
        PreparedItem& item = m_out.pages[p.page].items[p.index];
        PreparedItem line = filled[size_t(p.text)][size_t(p.part)].item;
        // Moved across by the same steps as the line it replaces, down to where that one went.
        double x = line.rect.x();
        for (double dx : t.xMoves)
            x += dx;
        x += p.marginLeft;
        line.rect = QRectF(x, item.rect.y(), line.rect.width(), item.rect.height());
        item = std::move(line);
    }
    return true;
}

// ---------------------------------------------------------------- entry

namespace {

bool usesTotalPages(const ReportTemplate& t)
{
    for (const ReportPage& p : t.pages) {
        for (const ReportObject& o : p.objects)
            if (o.text.contains(QLatin1String("TotalPages")))
                return true;
        for (const ReportBand& b : p.bands)
            for (const ReportObject& o : b.objects)
                if (o.text.contains(QLatin1String("TotalPages")))
                    return true;
    }
    return false;
}

} // namespace

void ReportEngine::prepare(const ReportTemplate& t, ReportContext& ctx, PreparedReport& out, bool append)
{
    struct ProgressGuard {
        ReportContext& ctx;
        ~ProgressGuard()
        {
            if (ctx.progressStop)
                ctx.progressStop();
        }
    };
    if (ctx.progressStart)
        ctx.progressStart(ReportProgress::Prepare);
    ProgressGuard guard{ctx};

    PreparedReport result;
    if (append)
        result = out;
    if (usesTotalPages(t)) {
        // The pages are laid out once, with each page's own number in place of the total,
        // which is filled in afterwards; only a total that changes the layout, or that
        // cannot be filled in, lays the report out a second time.
        const PreparedReport before = result;
        ReportRun counting(t, ctx, result, -1);
        counting.run();
        const int total = result.pageCount();
        if (!counting.fillTotal(total)) {
            result = before;
            ReportRun run(t, ctx, result, total);
            run.run();
        }
    } else {
        ReportRun run(t, ctx, result, 0);
        run.run();
    }
    // Pages that could not be opened again are not handed on.
    result.checkLimits();
    out = result;
}

} // namespace qw

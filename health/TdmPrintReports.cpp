/*
 * Fills two report templates with values and shows them. Values set by name through SetReportValue
 * sit in one list that report 2 reads for every name it asks about, getting NoData for any name
 * never set. Report 1 answers only the measurement date itself and draws its rows from the
 * frRoomRows dataset, which SetRoomRows refills, with room value cells coloured after the data is
 * placed. SetProtocolValues copies one period column of an individual card grid into named values.
 * Either report is prepared again on each show and opened in a preview that offers PDF export.
 */
#include "health/TdmPrintReports.h"

#include "health/TfrmIndividualCard.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExporter.h"
#include "platform/report/ReportPreviewDialog.h"
#include "platform/report/TemplateXml.h"
#include "platform/ui/FrozenStringGrid.h"

// Points to the first instance constructed and is cleared only when that same instance is
// destroyed.
TdmPrintReports* dmPrintReports = nullptr;

const QString TdmPrintReports::NoData = QStringLiteral("нет данных");

namespace {

// The one name report 1 answers itself. kRoomValue is the name of the template object whose fill
// gets coloured.
const QString kMeasureDate = QStringLiteral("ДатаЗамера");
const QString kRoomValue = QStringLiteral("memValue");

} // namespace

TdmPrintReports::TdmPrintReports(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("dmPrintReports"));
    frReport1 = qw::loadTemplateFile(QStringLiteral(":/reports/vitagrid/frReport1.xml"));
    frReport2 = qw::loadTemplateFile(QStringLiteral(":/reports/vitagrid/frReport2.xml"));
    frRoomRows.setName(QStringLiteral("frRoomRows"));
    // The two fields take, in order, the first and second item of each pair given to SetRoomRows.
    frRoomRows.setFields({QStringLiteral("CAPTION"), QStringLiteral("VALUE")});
    DataModuleCreate();
    if (!dmPrintReports)
        dmPrintReports = this;
}

TdmPrintReports::~TdmPrintReports()
{
    if (dmPrintReports == this)
        dmPrintReports = nullptr;
}

void TdmPrintReports::DataModuleCreate()
{
    Values.clear();
}

// An existing name gets its value replaced, so names stay unique. A new name is appended at the
// end. The lookup is linear.
void TdmPrintReports::SetReportValue(const QString& name, const QVariant& value)
{
    for (const auto& item : Values) {
        if (item->Name == name) {
            item->Value = value;
            return;
        }
    }
    Values.push_back(std::make_unique<TReportObject>(TReportObject{name, value}));
}

void TdmPrintReports::ClearReportValues()
{
    Values.clear();
}

// The first item with that name wins. A name never set gives the NoData text rather than an empty
// value, so the page shows it.
QVariant TdmPrintReports::GetReportValue(const QString& name) const
{
    for (const auto& item : Values) {
        if (item->Name == name)
            return item->Value;
    }
    return NoData;
}

// Any other name is declined with false, and `value` is left unchanged.
bool TdmPrintReports::frReport1GetValue(const QString& name, QVariant& value) const
{
    if (name != kMeasureDate)
        return false;
    // Whole days since 30 Dec 1899 plus the fraction of the day: 1 Jan 1900 at noon gives 2 + 0.5
    // = 2.5.
    value = DateTimeToDays(MeasureDate);
    return true;
}

// Accepts every name, so unknown names still print NoData.
bool TdmPrintReports::frReport2GetValue(const QString& name, QVariant& value) const
{
    value = GetReportValue(name);
    return true;
}

double TdmPrintReports::DateTimeToDays(const QDateTime& dateTime)
{
    // Counted from the calendar date and the clock, not from an instant, so that a
    // change of the clocks on that day does not move the date.
    return double(QDate(1899, 12, 30).daysTo(dateTime.date())) +
           double(dateTime.time().msecsSinceStartOfDay()) / 86400000.0;
}

const std::vector<TdmPrintReports::TProtocolLine>& TdmPrintReports::ProtocolLines()
{
    using C = TfrmIndividualCard;
    // Built once, on the first call. It maps each card row to the template value name that
    // receives it.
    static const std::vector<TProtocolLine> lines = {
        {C::rowAge, "ПАСПОРТНЫЙВОЗРАСТ"},
        {C::rowHealthGroup, "ГРУППАЗДОРОВЬЯ"},
        {C::rowNosology, "ТЕКУЩИЙДИАГНОЗ"},
        {C::rowPhysDev, "УРОВЕНЬФИЗИЧЕСКОГОРАЗВИТИЯ"},
        {C::rowConstitution, "СОМАТИЧЕСКИЙТИП"},
        {C::rowPosture, "ОСАНКА"},
        {C::rowFeet, "СТОПЫ"},
        {C::rowReadiness, "УРОВЕНЬФИЗИЧЕСКОЙПОДГОТОВЛЕННОСТИ"},
        {C::rowAdaptation, "АДАПТАЦИОННЫЙПОТЕНЦИАЛ"},
        {C::rowNervePower, "СИЛАНП"},
        {C::rowNerveSpeed, "ПОДВИЖНОСТЬНП"},
        {C::rowLength, "ДЛИНАТЕЛА"},
        {C::rowMass, "МАССАТЕЛА"},
        {C::rowNutrition, "ПОКАЗАТЕЛЬУПИТАННОСТИ"},
        {C::rowSystolic, "АРТЕРИАЛЬНОЕДАВЛЕНИЕСИСТОЛИЧЕСКОЕ"},
        {C::rowDiastolic, "АРТЕРИАЛЬНОЕДАВЛЕНИЕДИАСТОЛИЧЕСКОЕ"},
        {C::rowHeartRate, "ЧСС"},
        {C::rowVitalCapacity, "ЖЕЛ"},
    };
    return lines;
}

// When several headings match, the last one wins. Gives 0 when none matches. For example, headings
// {"", "B", "A", "B"} with period "B" give 3.
int TdmPrintReports::ProtocolColumn(const QStringList& headings, const QString& period)
{
    int c = 0;
    for (int i = 0; i < headings.size(); ++i) {
        if (headings[i] == period)
            c = i;
    }
    return c;
}

void TdmPrintReports::SetProtocolValues(const QString& period, const QString& pupilName,
                                        const QStringList& headings,
                                        const std::function<QString(int col, int row)>& cell)
{
    SetReportValue(QStringLiteral("ДАТАОБСЛЕДОВАНИЯ"), period);
    SetReportValue(QStringLiteral("ФИО"), pupilName);
    // Column 0 holds the row captions: a period found there is no period column.
    const int c = ProtocolColumn(headings, period);
    // The date and name are already set even when no column is found.
    if (c <= 0)
        return;
    for (const TProtocolLine& line : ProtocolLines()) {
        const QString text = cell(c, line.Row);
        // An empty cell leaves any value set earlier under that name in place.
        if (!text.isEmpty())
            SetReportValue(QString::fromUtf8(line.Name), text);
    }
}

void TdmPrintReports::SetProtocolValues(const QString& period, const QString& pupilName, const qw::FrozenStringGrid& card)
{
    QStringList headings;
    for (int c = 0; c < card.colCount(); ++c)
        headings << card.cells(c, 0);
    SetProtocolValues(period, pupilName, headings, [&card](int col, int row) { return card.cells(col, row); });
}

// Colours are in TColor byte order: 0x0000FF is red and 0xC0C0C0 is grey. Any other text keeps the
// template's own fill.
std::optional<TColor> TdmPrintReports::RoomCellBrush(const QString& text)
{
    if (text == QStringLiteral("нет замера"))
        return TColor(0xC0C0C0);
    if (text == QStringLiteral("не соответствует"))
        return TColor(0x0000FF);
    return std::nullopt;
}

void TdmPrintReports::SetRoomRows(const QList<QPair<QString, QString>>& rows)
{
    // Refills the dataset from scratch instead of adding to the previous rows.
    frRoomRows.clearRows();
    for (const auto& r : rows)
        frRoomRows.addRow({r.first, r.second});
}

qw::PreparedReport TdmPrintReports::PrepareReport1()
{
    qw::ReportContext ctx;
    ctx.datasets.insert(frRoomRows.name(), &frRoomRows);
    ctx.getValue = [this](const QString& name, QVariant& value) { return frReport1GetValue(name, value); };
    // The page colours the values as the room window does.
    ctx.afterData = [](qw::ReportHookContext& hc) {
        qw::ObjectState* o = hc.object();
        // The hook is called for each object after its data is placed. Only objects named
        // kRoomValue are recoloured.
        if (!o || o->name != kRoomValue)
            return;
        if (const auto brush = RoomCellBrush(o->text))
            o->fill = TdmData::ToQColor(*brush);
    };
    qw::PreparedReport pages;
    qw::ReportEngine::prepare(frReport1, ctx, pages);
    return pages;
}

qw::PreparedReport TdmPrintReports::PrepareReport2()
{
    qw::ReportContext ctx;
    ctx.getValue = [this](const QString& name, QVariant& value) { return frReport2GetValue(name, value); };
    qw::PreparedReport pages;
    qw::ReportEngine::prepare(frReport2, ctx, pages);
    return pages;
}

namespace {

void preview(const qw::PreparedReport& pages, QWidget* parent)
{
    qw::ReportPreviewDialog::showReport(pages, parent, {std::make_shared<qw::PdfExporter>()});
}

} // namespace

void TdmPrintReports::ShowReport1(QWidget* parent)
{
    // Prepared anew on each call, so values set since the last show are used.
    preview(PrepareReport1(), parent);
}

void TdmPrintReports::ShowReport2(QWidget* parent)
{
    preview(PrepareReport2(), parent);
}

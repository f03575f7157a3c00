/*
 * Builds a pupil's individual card: a grid with one caption column and one column per examination
 * period, with rows fixed by kRows. FillCard runs each kRows statement for the pupil, puts each
 * record in the period given by its date column, and turns it into text and a level according to
 * the row's Kind. The cells are then laid out into the grid, and the levels are kept as Marks.
 * DrawCell colours marked cells by level and wraps the nosology row. Recommendations come from the
 * posture and feet marks of the latest column.
 */
#include "health/TfrmIndividualCard.h"

#include "health/TdmPrintReports.h"
#include "health/TfrmRecomendation.h"
#include "platform/ui/Application.h"
#include "platform/richtext/RichEdit.h"
#include "platform/ui/FrozenStringGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QHBoxLayout>
#include <QPushButton>

using namespace HealthRules;

TfrmIndividualCard* frmIndividualCard = nullptr;

namespace {

// How a card row turns a record into its cell.
enum class Kind {
    Age,         // passport age at both ends of the period
    TextOrNone,  // oresult as text, "Недостаточно данных" when null
    NameLevel,   // oname, level mark from oresult
    Float,       // oresult by "%f", null as 0
    Named,       // oresname and oreslevel, "Недостаточно данных" when oresult is null
    Readiness,   // the readiness average by the card's bands
    Adaptation,  // the adaptation potential by the card's bands
    Nosology,    // diagnoses joined by "; "
    Text,        // oresult as text
};

// Each entry gives the card row it fills, the statement run with the pupil id as p1, the column
// whose date picks the record's period, and how the record becomes a cell.
struct CardRow {
    int row;
    const char* sql;
    const char* dateColumn;
    Kind kind;
};

const CardRow kRows[] = {
    {1, "select * from VG_GETMINMAXDATESINSEASON(:p1)", "omindate", Kind::Age},
    {2, "select * from VG_GETCONSTITUTION(:p1)", "oresdate", Kind::TextOrNone},
    {3, "select * from VG_GETPHISICPROFILES(:p1)", "oresdate", Kind::NameLevel},
    {4, "select * from VG_GETCARIAGES(:p1)", "oresdate", Kind::NameLevel},
    {5, "select * from VG_GETPLANTOGRAMME(:p1)", "oresdate", Kind::NameLevel},
    {6, "select * from VG_CP8(:p1)", "oresdate", Kind::Float},
    {7, "select * from VG_CP21(:p1)", "oresdate", Kind::Named},
    {8, "select * from VG_CP18(:p1)", "oresdate", Kind::Named},
    {9, "select oresdate, ores from VG_GETREADINESSBYPERIOD(:p1)", "oresdate", Kind::Readiness},
    {11, "select * from VG_CP12_0(:p1)", "oresdate", Kind::Adaptation},
    {12, "select * from VG_GETHEALTHGROUP(:p1)", "oresdate", Kind::TextOrNone},
    {13, "select * from VG_GETPHISICGROUP(:p1)", "oresdate", Kind::TextOrNone},
    {14, "select * from VG_GETNERVESPEED(:p1)", "oresdate", Kind::Named},
    {15, "select * from VG_GETNERVEPOWER(:p1)", "oresdate", Kind::Named},
    {16, "select * from VG_GETNOSOLOGY(:p1)", "oresdate", Kind::Nosology},
    {17, "select * from VG_P1(:p1)", "oresdate", Kind::Float},
    {18, "select * from VG_P2(:p1)", "oresdate", Kind::Float},
    {19, "select * from VG_CP3(:p1)", "odate", Kind::Float},
    {20, "select * from VG_P25(:p1)", "oresdate", Kind::Text},
    {21, "select * from VG_P26(:p1)", "oresdate", Kind::Text},
    {22, "select * from VG_P27(:p1)", "oresdate", Kind::Text},
    {23, "select * from VG_P20(:p1)", "oresdate", Kind::Float},
};

// Captions for card rows 1 and up; row r takes entry r-1.
const char* const kCaptions[] = {
    "Паспортный возраст", "Тип конституции", "Ур-нь физического развития", "Осанка", "Стопы",
    "Жизненный индекс, мл/кг", "Ур-нь физической работоспособности (PWC)",
    "Ур-нь максимального потребления кислорода", "Ур-нь физической подготовленности",
    "Умственная работоспособность", "Адаптационный потенциал", "Группа здоровья", "Группа по физкультуре",
    "Подвижность нервных процессов", "Сила нервной системы", "Нозология"};

// Shown where a row has a record for the period but no result.
const QString kNoData = QStringLiteral("Недостаточно данных");

} // namespace

TfrmIndividualCard::TfrmIndividualCard(QWidget* owner)
    : TPupilForm(owner, QStringLiteral("Индивидуальная карта учащегося"))
{
    setObjectName(QStringLiteral("frmIndividualCard"));
    resize(900, 560);
    sgReport = AddFrozenGrid("sgReport", 100);
    // Only the caption column exists until a card is filled.
    sgReport->setColCount(1);
    sgReport->setRowCount(ShownRows);
    sgReport->setSelectionMode(QAbstractItemView::NoSelection);
    // Every cell goes through DrawCell, which paints only coloured and nosology cells.
    sgReport->setDrawCellHook([this](QPainter& p, int col, int row, const QRect& r, bool selected) {
        DrawCell(p, col, row, r, selected);
    });
    Button2 = new QPushButton(QStringLiteral("Рекомендации..."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button3 = new QPushButton(QStringLiteral("Протокол"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setVisible(false);
    BottomPanel->insertWidget(0, Button2);
    BottomPanel->insertWidget(1, Button3);
    connect(Button2, &QPushButton::clicked, this, &TfrmIndividualCard::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmIndividualCard::Button3Click);
    // FormCreate
    for (int r = 1; r <= rowNosology; ++r)
        sgReport->setCells(0, r, QString::fromUtf8(kCaptions[r - 1]));
    AutoSizeColumns();
    // The first card window becomes the shared frmIndividualCard; the destructor clears it only
    // for that window.
    if (!frmIndividualCard)
        frmIndividualCard = this;
}

TfrmIndividualCard::~TfrmIndividualCard()
{
    if (frmIndividualCard == this)
        frmIndividualCard = nullptr;
}

// Reloads both band lists from the data module; clearing them first keeps repeated fills from
// piling up duplicate bands.
void TfrmIndividualCard::LoadBands()
{
    m_readyBands.clear();
    m_adaptBands.clear();
    qw::Query& q = dmData->qryGetCardBands;
    q.close();
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        TCardBand b;
        b.Lo = q.value(QStringLiteral("loval"));
        b.LoIncl = q.asInteger(QStringLiteral("loincl")) != 0;
        b.Hi = q.value(QStringLiteral("hival"));
        b.HiIncl = q.asInteger(QStringLiteral("hiincl")) != 0;
        b.Name = q.asString(QStringLiteral("name"));
        b.Level = q.asInteger(QStringLiteral("level"));
        // Scale names are matched after trimming and upper-casing, so " ready" counts as READY;
        // rows of any other scale are dropped.
        const QString scale = q.asString(QStringLiteral("scale")).trimmed().toUpper();
        if (scale == QLatin1String("READY"))
            m_readyBands.push_back(b);
        else if (scale == QLatin1String("ADAPT"))
            m_adaptBands.push_back(b);
    }
    q.close();
}

void TfrmIndividualCard::FillCard(int pupilId)
{
    // Column 0 keeps its captions; every period column is rebuilt.
    sgReport->clearCols(1);
    Periods.clear();
    Marks.clear();
    TPeriodCells cells(Periods);
    // The periods in time order, so the rightmost column is the latest examination.
    auto layOut = [&] {
        cells.LayOut([this](int p, int row, const QString& t) { sgReport->setCells(p + 1, row, t); },
                     [this](int p, int row, int level) { AddLevelMark(p + 1, row, level); });
        sgReport->setColCount(int(Periods.size()) + 1);
    };
    try {
        dmData->Read([&] {
            ReadPupilHeader(pupilId);
            LoadBands();
            qw::Query& q = dmData->qryGetCParamValue;
            // The single shared query runs each row statement in turn and is closed before each
            // new statement is set.
            for (const CardRow& spec : kRows) {
                q.close();
                q.setSql(QString());
                q.setSql(QString::fromLatin1(spec.sql));
                q.setParam(QStringLiteral("p1"), pupilId);
                q.open();
                for (q.first(); !q.eof(); q.next()) {
                    // The record's date column selects the period the record goes to.
                    const int p = cells.Period(q.value(QString::fromLatin1(spec.dateColumn)).toDate());
                    const int row = spec.row;
                    // Not every statement has oresult: read it only where the row uses it.
                    auto oresult = [&q] { return q.value(QStringLiteral("oresult")); };
                    switch (spec.kind) {
                    case Kind::Age:
                        cells.SetText(p, row, PassportAgeText(q.value(QStringLiteral("opassage1")),
                                                              q.value(QStringLiteral("opassage2"))));
                        break;
                    case Kind::TextOrNone:
                        cells.SetText(p, row, oresult().isNull() ? kNoData : AsText(oresult()));
                        break;
                    case Kind::NameLevel:
                        cells.SetText(p, row, q.asString(QStringLiteral("oname")));
                        cells.SetLevel(p, row, oresult().isNull() ? 0 : oresult().toInt());
                        break;
                    case Kind::Float:
                        cells.SetText(p, row, FormatF(oresult().toDouble()));
                        break;
                    case Kind::Named:
                        cells.SetText(p, row, oresult().isNull() ? kNoData : q.asString(QStringLiteral("oresname")));
                        cells.SetLevel(p, row, oresult().isNull() ? 0 : q.asInteger(QStringLiteral("oreslevel")));
                        break;
                    // Readiness: a null average reads "Недостаточно данных" with level 0, and an
                    // average outside every band gets empty text and level 0.
                    case Kind::Readiness: {
                        const QVariant avg = q.value(QStringLiteral("ores"));
                        const TCardBand* band = avg.isNull() ? nullptr : FindBand(m_readyBands, avg.toDouble());
                        cells.SetText(p, row, avg.isNull() ? kNoData : band ? band->Name : QString());
                        cells.SetLevel(p, row, band ? band->Level : 0);
                        break;
                    }
                    case Kind::Adaptation: {
                        // Unlike readiness, a null adaptation result leaves the text empty rather
                        // than "Недостаточно данных".
                        const TCardBand* band = oresult().isNull() ? nullptr : FindBand(m_adaptBands, oresult().toDouble());
                        cells.SetText(p, row, band ? band->Name : QString());
                        cells.SetLevel(p, row, band ? band->Level : 0);
                        break;
                    }
                    case Kind::Nosology:
                        // Each diagnosis of the period is appended, joined by "; ".
                        cells.AppendText(p, row, q.asString(QStringLiteral("oresname")), QStringLiteral("; "));
                        break;
                    case Kind::Text:
                        cells.SetText(p, row, AsText(oresult()));
                        break;
                    }
                }
                q.close();
            }
        });
    } catch (...) {
        // What was read so far stays on the card.
        layOut();
        throw;
    }
    layOut();
    // Row 0 of each period column gets the period's caption after layout, once Periods holds its
    // time order.
    for (std::size_t i = 0; i < Periods.size(); ++i)
        sgReport->setCells(int(i) + 1, 0, TdmData::PeriodCaption(Periods[i]->Period));
    AutoSizeColumns();
    AdjustLastRowHeight();
    sgReport->setRow(1);
}

// One mark per cell: a second level for the same column and row replaces the first.
void TfrmIndividualCard::AddLevelMark(int col, int row, int level)
{
    for (TDataObject& m : Marks) {
        if (m.Col == col && m.Row == row) {
            m.Level = level;
            return;
        }
    }
    Marks.push_back({col, row, level});
}

// This is a linear search, and the returned pointer stays good only until Marks is next changed.
const TfrmIndividualCard::TDataObject* TfrmIndividualCard::FindLevelMark(int col, int row) const
{
    for (const TDataObject& m : Marks) {
        if (m.Col == col && m.Row == row)
            return &m;
    }
    return nullptr;
}

void TfrmIndividualCard::AutoSizeColumns()
{
    // Each column is as wide as the default width or what textWidth gives for its heading cell,
    // whichever is larger, plus 8.
    for (int c = 0; c < sgReport->colCount(); ++c)
        sgReport->setColWidths(c, std::max(sgReport->defaultColWidth(), sgReport->textWidth(c, 0, 15)) + 8);
}

void TfrmIndividualCard::AdjustLastRowHeight()
{
    const QFontMetrics fm(sgReport->font());
    // The nosology row grows to fit its tallest wrapped text across the period columns, with a
    // minimum of 20 before the 8 of padding: texts needing 45 make it 53, and an empty row makes
    // it 28.
    int h = 20;
    for (int c = 1; c < sgReport->colCount(); ++c) {
        // The 10000 limit leaves the height free, so only the column width bounds the wrapping.
        const QRect r = fm.boundingRect(QRect(0, 0, sgReport->colWidths(c), 10000), Qt::TextWordWrap,
                                        sgReport->cells(c, rowNosology));
        h = std::max(h, r.height());
    }
    sgReport->setRowHeights(rowNosology, h + 8);
}

std::optional<TCellColors> TfrmIndividualCard::CellColors(int col, int row) const
{
    // Only these rows are coloured, and only in period columns that have a level mark; every other
    // cell gets no colours.
    static const int coloured[] = {rowPhysDev, rowPosture, rowFeet, rowPwc, rowVo2, rowReadiness, rowAdaptation};
    if (col <= 0 || std::find(std::begin(coloured), std::end(coloured), row) == std::end(coloured))
        return std::nullopt;
    const TDataObject* mark = FindLevelMark(col, row);
    if (!mark)
        return std::nullopt;
    const TColor brush = TdmData::LevelColor(mark->Level);
    // The text colour depends only on whether the level colour is 0.
    return TCellColors{brush, brush == 0 ? TColor(0xFFFFFF) : TColor(0x000000)};
}

void TfrmIndividualCard::DrawCell(QPainter& painter, int col, int row, const QRect& rect, bool)
{
    // Coloured cells are filled with the level brush, with their text drawn 2 in from the top
    // left.
    if (const auto colors = CellColors(col, row)) {
        painter.fillRect(rect, TdmData::ToQColor(colors->Brush));
        painter.setFont(sgReport->font());
        painter.setPen(TdmData::ToQColor(colors->Text));
        painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, sgReport->cells(col, row));
    }
    // Nosology cells are repainted with the grid's background and word-wrapped text, which fits in
    // the row height set by AdjustLastRowHeight.
    if (row == rowNosology && col > 0) {
        painter.fillRect(rect, sgReport->palette().base());
        painter.setFont(sgReport->font());
        painter.setPen(sgReport->palette().text().color());
        painter.drawText(rect, Qt::TextWordWrap, sgReport->cells(col, row));
    }
}

void TfrmIndividualCard::LoadRecommendations(bool show)
{
    // Both the list and the text window are emptied, so a card with no posture or feet marks shows
    // nothing left over from the previous card.
    frmRecomendation->ClearRecommendations();
    frmRecomendation->reRecommendation->clear();
    // The last column is the latest period.
    const int last = sgReport->colCount() - 1;
    dmData->Read([&] {
        qw::Query& q = dmData->qryGetRecommendation;
        for (const TDataObject& m : Marks) {
            // Only marked posture and feet cells of that column are looked up, keyed by the cell's
            // text and the row's parameter type.
            if (m.Col != last || (m.Row != rowPosture && m.Row != rowFeet))
                continue;
            const bool posture = m.Row == rowPosture;
            q.close();
            q.setParam(QStringLiteral("iparamvalue"), sgReport->cells(m.Col, m.Row));
            q.setParam(QStringLiteral("iparamtype"), posture ? QStringLiteral("Осанка") : QStringLiteral("Стопы"));
            q.open();
            for (q.first(); !q.eof(); q.next())
                frmRecomendation->AddRecommendation(q.bytes(QStringLiteral("RTFDATA")),
                                                    posture ? QStringLiteral("Рекомендации по осанке")
                                                            : QStringLiteral("Рекомендации по стопам"));
            q.close();
        }
    });
    // The dialog opens only when show is true and at least one recommendation was found; the first
    // one is selected and displayed before exec.
    if (frmRecomendation->cbRecomendation->count() > 0 && show) {
        frmRecomendation->cbRecomendation->setCurrentIndex(0);
        frmRecomendation->cbRecomendationChange();
        frmRecomendation->exec();
    }
}

void TfrmIndividualCard::Button2Click()
{
    LoadRecommendations(true);
}

void TfrmIndividualCard::Button3Click()
{
    // The protocol with the values its last run set; nothing is filled here.
    try {
        dmPrintReports->ShowReport2(this);
    } catch (const std::exception& e) {
        // Report errors are shown to the user instead of leaving the slot.
        qw::Application::showException(e);
    }
}

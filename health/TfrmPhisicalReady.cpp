/*
 * Shows a pupil's physical readiness tests in a grid. Each quality group has a row, followed by
 * one row per test of that group, and each period has a column in time order. FillReadiness reads
 * the groups and their tests and keeps each test's latest result per period. It averages a group's
 * levels per period and records every styled cell in Marks. DrawCell paints cells from Marks
 * through CellStyle, and DrawLegend paints the strip of level colours. The diagram button turns
 * the group rows into lines of the shared readiness chart dialog.
 */
#include "health/TfrmPhisicalReady.h"

#include "health/TfrmPhisicReadyDiag.h"
#include "platform/ui/FrozenStringGrid.h"

#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

using namespace HealthRules;

TfrmPhisicalReady* frmPhisicalReady = nullptr;

TfrmPhisicalReady::TfrmPhisicalReady(QWidget* owner)
    : TPupilForm(owner, QStringLiteral("Уровень физической подготовленности"))
{
    setObjectName(QStringLiteral("frmPhisicalReady"));
    resize(860, 520);
    sgData = AddFrozenGrid("sgData", 115);
    sgData->setColCount(1);
    sgData->setRowCount(1);
    // DrawCell paints only cells that CellStyle gives a style and leaves every other cell
    // untouched.
    sgData->setDrawCellHook([this](QPainter& p, int col, int row, const QRect& r, bool selected) {
        DrawCell(p, col, row, r, selected);
    });
    GroupBox1 = new QGroupBox(QStringLiteral("Легенда"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* legendLay = new QVBoxLayout(GroupBox1);
    imgLegend = new QLabel(GroupBox1);
    imgLegend->setObjectName(QStringLiteral("imgLegend"));
    // The legend is painted into a pixmap of this size, and its width divided by seven gives each
    // level's strip.
    imgLegend->setFixedSize(493, 25);
    legendLay->addWidget(imgLegend);
    Body->addWidget(GroupBox1);
    Button2 = new QPushButton(QStringLiteral("Диаграмма"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    BottomPanel->insertWidget(0, Button2);
    connect(Button2, &QPushButton::clicked, this, &TfrmPhisicalReady::Button2Click);
    AutoSizeColumns();
    DrawLegend();
    if (!frmPhisicalReady)
        frmPhisicalReady = this;
}

TfrmPhisicalReady::~TfrmPhisicalReady()
{
    if (frmPhisicalReady == this)
        frmPhisicalReady = nullptr;
}

QString TfrmPhisicalReady::GroupName(int num)
{
    // Group numbers 28 to 33 have names; any other number gets the fallback text.
    switch (num) {
    case 28: return QStringLiteral("Координационные");
    case 29: return QStringLiteral("Общая выносливость");
    case 30: return QStringLiteral("Гибкость");
    case 31: return QStringLiteral("Силовые");
    case 32: return QStringLiteral("Скоростные");
    case 33: return QStringLiteral("Скоростно-силовые");
    default: return QStringLiteral("Неизвестно");
    }
}

void TfrmPhisicalReady::FillReadiness(int pupilId)
{
    // Marks is rebuilt along with the grid, because a stale mark would colour a cell of the
    // previous pupil.
    Periods.clear();
    Marks.clear();
    sgData->clearRows(1);
    sgData->clearCols(1);
    // Cells of the period columns wait for the period list to be put in time order.
    struct Pending {
        int Period;
        int Row;
        QString Text;
        TDataObject Mark;
    };
    std::vector<Pending> pending;
    int row = 0;
    auto layOut = [&] {
        const std::vector<int> order = SortPeriods(Periods);
        for (Pending& p : pending) {
            // order maps a reading index to its rank: if order[0] is 1, the cells of the first
            // period read go to column 2.
            p.Mark.Col = order[p.Period] + 1;
            sgData->setCells(p.Mark.Col, p.Row, p.Text);
            Marks.push_back(p.Mark);
        }
        // row counts the data rows written, so the grid gets that many plus the header row.
        sgData->setRowCount(row + 1);
        sgData->setColCount(int(Periods.size()) + 1);
        for (std::size_t i = 0; i < Periods.size(); ++i)
            sgData->setCells(int(i) + 1, 0, SeasonCaption(Periods[i]->Period));
    };
    // A test retaken within a period is shown by its latest value there: its text, its
    // colour, its group's level and the diagram all come from that one record.
    struct Latest {
        QDate Date;
        QString Text;
        int Level = 0;
    };
    // Starts a new grid row each time the test id changes, so the query's rows must arrive grouped
    // by test.
    auto writeTests = [&](int group, int groupRow) {
        qw::Query& t = dmData->qryGetPhisicalReady;
        t.close();
        t.setParam(QStringLiteral("iStudentID"), pupilId);
        t.setParam(QStringLiteral("iNum"), group);
        t.open();
        int test = 0;
        // The key gives a test one cell per period; std::map also walks the cells by row, then by
        // period.
        std::map<std::pair<int, int>, Latest> cells;  // (row, period)
        for (t.first(); !t.eof(); t.next()) {
            const int paramId = t.asInteger(QStringLiteral("oparamid"));
            if (paramId != test) {
                test = paramId;
                ++row;
                // The test name's mark has column 0 and is not a group row, so CellStyle gives it
                // no style.
                Marks.push_back({0, row, 0, 0, false});
                sgData->setCells(0, row, t.asString(QStringLiteral("oparamname")));
            }
            const QDate date = t.value(QStringLiteral("oresdate")).toDate();
            const int p = TdmData::FindOrAddPeriod(Periods, date, true);
            auto [it, added] = cells.try_emplace({row, p});
            // A later or equal date replaces the kept cell and an earlier one is skipped: results
            // on day 10 and day 3 of one period keep day 10, in either order.
            if (!added && it->second.Date > date)
                continue;
            const QVariant intValue = t.value(QStringLiteral("ointvalue"));
            it->second = {date,
                          intValue.isNull() ? FormatF(t.asDouble(QStringLiteral("ofloatvalue"))) : intValue.toString(),
                          t.asInteger(QStringLiteral("oresult"))};
        }
        t.close();
        // The group's level of a period: the average of its tests' levels there, whole
        // levels as the engine's average of whole numbers gives them.
        std::map<int, std::pair<int, int>> groupSums;  // period -> (sum, count)
        for (const auto& [key, cell] : cells) {
            pending.push_back({key.second, key.first, cell.Text, {0, key.first, cell.Level, 0, false}});
            auto& sum = groupSums[key.second];
            sum.first += cell.Level;
            ++sum.second;
        }
        for (const auto& [period, sum] : groupSums) {
            // Integer division truncates: levels 3, 4 and 4 give 11 / 3 = 3.
            const int level = sum.first / sum.second;
            // The group cell carries the group number and GroupRow true; the diagram button looks
            // for both.
            pending.push_back({period, groupRow, QString::number(level), {0, groupRow, level, group, true}});
        }
    };
    try {
        dmData->Read([&] {
            ReadPupilHeader(pupilId);
            qw::Query& g = dmData->qryGetPhisicalReadyGroups;
            g.close();
            g.setParam(QStringLiteral("iStudentID"), pupilId);
            g.open();
            // The groups are read whole first: the tests query runs between them. A group's
            // levels are taken from its tests' latest values, not from the averages of every
            // date this query gives.
            std::vector<int> groups;
            for (g.first(); !g.eof(); g.next()) {
                const int num = g.asInteger(QStringLiteral("onum"));
                // Only a change of number adds a group, so consecutive rows of one group count
                // once.
                if (groups.empty() || groups.back() != num)
                    groups.push_back(num);
            }
            g.close();
            int current = 0;
            int currentRow = 0;
            // A group's tests are written when the next group begins, so each group row comes
            // before its tests; the last group is written after the loop.
            for (const int num : groups) {
                if (current != 0)
                    writeTests(current, currentRow);
                current = num;
                // row is shared with writeTests, which keeps advancing it for the test rows.
                currentRow = ++row;
                Marks.push_back({0, row, 0, num, true});
                sgData->setCells(0, row, GroupName(num));
            }
            if (current != 0)
                writeTests(current, currentRow);
        });
    } catch (...) {
        // On a read error, the cells gathered so far are still placed before rethrowing.
        layOut();
        throw;
    }
    layOut();
    sgData->setRow(1);
    AutoSizeColumns();
    DrawLegend();
}

const TfrmPhisicalReady::TDataObject* TfrmPhisicalReady::FindMark(int col, int row) const
{
    // A linear search in which the first mark found at the cell wins.
    for (const TDataObject& m : Marks) {
        if (m.Col == col && m.Row == row)
            return &m;
    }
    return nullptr;
}

std::optional<TfrmPhisicalReady::TCellStyle> TfrmPhisicalReady::CellStyle(int col, int row) const
{
    const TDataObject* mark = FindMark(col, row);
    if (!mark)
        return std::nullopt;
    // Period cells take their level's colours; test cells also draw their text, while group cells
    // show colour only.
    if (col > 0)
        return TCellStyle{ReadinessColors(mark->Level), !mark->GroupRow};
    // In column 0, only group rows are styled, with fixed colours and text; test names get no
    // style.
    if (mark->GroupRow)
        return TCellStyle{{0x808080, 0xFFFFFF}, true};
    return std::nullopt;
}

void TfrmPhisicalReady::DrawCell(QPainter& painter, int col, int row, const QRect& rect, bool)
{
    const auto style = CellStyle(col, row);
    if (!style)
        return;
    // The cell is filled first; when allowed, the text is drawn bold over the fill, inset by 2
    // pixels.
    painter.fillRect(rect, TdmData::ToQColor(style->Colors.Brush));
    if (!style->DrawText)
        return;
    QFont f = sgData->font();
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(TdmData::ToQColor(style->Colors.Text));
    painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, sgData->cells(col, row));
}

void TfrmPhisicalReady::DrawLegend()
{
    const int W = imgLegend->width();
    const int H = imgLegend->height();
    QPixmap pm(W, H);
    pm.fill(GroupBox1->palette().window().color());
    QPainter p(&pm);
    // With the width of 493, w = 70, so the seven strips end at pixel 491.
    const int w = W / 7;
    for (int i = 1; i <= 7; ++i)
        p.fillRect(QRect(QPoint(i * w - w + 1, 1), QPoint(i * w + 1, H - 1)), TdmData::ToQColor(TdmData::LevelColor(i)));
    QFont f = GroupBox1->font();
    f.setBold(true);
    f.setPointSize(7);
    p.setFont(f);
    p.setPen(Qt::white);
    auto centered = [&](int x1, int x2, const QString& text) {
        const QRect r(QPoint(x1, 1), QPoint(x2, H - 1));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
    };
    centered(1, w + 1, QStringLiteral("низкий"));
    centered(w + 1, 2 * w + 1, QStringLiteral("ниже среднего"));
    // The middle caption spans strips 3 to 5; every other caption sits over one strip.
    centered(2 * w + 1, 5 * w + 1, QStringLiteral("СРЕДНИЙ УРОВЕНЬ"));
    centered(5 * w + 1, 6 * w + 1, QStringLiteral("выше среднего"));
    centered(6 * w + 1, 7 * w + 1, QStringLiteral("высокий"));
    p.end();
    imgLegend->setPixmap(pm);
}

void TfrmPhisicalReady::Button2Click()
{
    // The dialog is shared and keeps the previous points and captions, so it is cleared first.
    frmPhisicReadyDiag->Clear();
    // A chart's title is markup: the pupil's name is escaped to show as it stands.
    frmPhisicReadyDiag->Chart1->chart()->setTitle(lblFIO->text().toHtmlEscaped());
    QStringList captions;
    // Captions are read back from the grid's header row, so the chart shows the periods in the
    // grid's order.
    for (int c = 1; c < sgData->colCount(); ++c)
        captions << sgData->cells(c, 0);
    frmPhisicReadyDiag->SetPeriods(captions);
    for (int r = 1; r < sgData->rowCount(); ++r) {
        const TDataObject* head = FindMark(0, r);
        // Only group rows become lines; test rows and rows without a mark are skipped.
        if (!head || !head->GroupRow)
            continue;
        for (int c = 1; c < sgData->colCount(); ++c) {
            const TDataObject* m = FindMark(c, r);
            if (!m)
                continue;
            // Each point sits at its period column, so a missing period leaves a gap in X
            // instead of shifting the later points under other periods.
            if (QLineSeries* s = frmPhisicReadyDiag->SeriesOfGroup(m->GroupNum))
                s->append(c, m->Level);
        }
    }
    frmPhisicReadyDiag->exec();
}

/*
 * Builds the frame the assessment dialogs share and the helpers they fill it with. The constructor
 * stacks the caption panel, the `Body` layout and the bottom panel with the close button;
 * `AddGrid` and `AddFrozenGrid` then put grids into `Body` in the order they are called. The
 * reading helpers go through queries of the global `dmData` and write into the header labels or
 * into `HealthRules::TPeriodCells`. `LayOutPeriodRows` moves those cells into a grid, and
 * `AutoSizeColumns` and `WidenForColumns` size the columns and the window to fit them.
 */
#include "health/TPupilForm.h"

#include "health/HealthRules.h"
#include "health/TdmData.h"
#include "platform/ui/FrozenStringGrid.h"
#include "platform/ui/StringGrid.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

TPupilForm::TPupilForm(QWidget* owner, const QString& caption)
    : QDialog(owner)
{
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    // The caption panel assigns `lblFIO` and `lblBornDate` through its reference parameters, so
    // both exist as soon as this line returns.
    lay->addLayout(CaptionPanel(this, QStringLiteral("Фамилия, имя"), lblFIO, "lblFIO", QStringLiteral("Дата рождения"),
                                lblBornDate, "lblBornDate"));
    // The stretch of 1 gives `Body` the window's spare height, and each grid added to it stretches
    // in turn.
    Body = new QVBoxLayout;
    lay->addLayout(Body, 1);
    BottomPanel = new QHBoxLayout;
    BottomPanel->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Закрыть окно"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this the button could become the default one, and Enter pressed anywhere in the
    // dialog would close it.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    BottomPanel->addWidget(Button1);
    lay->addLayout(BottomPanel);
}

QGridLayout* TPupilForm::CaptionPanel(QWidget* owner, const QString& caption1, QLabel*& label1, const char* name1,
                                      const QString& caption2, QLabel*& label2, const char* name2)
{
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(caption1, owner), 0, 0);
    top->addWidget(new QLabel(caption2, owner), 0, 1);
    label1 = new QLabel(owner);
    label1->setObjectName(QString::fromLatin1(name1));
    label2 = new QLabel(owner);
    label2->setObjectName(QString::fromLatin1(name2));
    // Names and dates from the database, shown as they are.
    label1->setTextFormat(Qt::PlainText);
    label2->setTextFormat(Qt::PlainText);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    label2->setFont(bold);
    top->addWidget(label1, 1, 0);
    top->addWidget(label2, 1, 1);
    top->setColumnStretch(0, 1);
    top->setColumnStretch(1, 1);
    return top;
}

// The query is closed first so that a new pupil id takes effect on the next open. When no row
// comes back, both labels are emptied rather than left with the previous pupil.
void TPupilForm::ReadPupilHeader(int pupilId)
{
    qw::Query& q = dmData->qryGetStudentParams;
    q.close();
    q.setParam(QStringLiteral("pStudentID"), pupilId);
    q.open();
    q.first();
    lblFIO->setText(q.eof() ? QString() : HealthRules::AsText(q.value(QStringLiteral("oname"))));
    lblBornDate->setText(q.eof() ? QString() : HealthRules::AsText(q.value(QStringLiteral("oborndate"))));
    q.close();
}

qw::StringGrid* TPupilForm::AddGrid(const char* name, int cols, int defaultColWidth)
{
    auto* grid = new qw::StringGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColCount(cols);
    // Two rows to start with: the header row and one data row, until the caller sets the real
    // count.
    grid->setRowCount(2);
    grid->setDefaultColWidth(defaultColWidth);
    grid->setDefaultRowHeight(20);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Body->addWidget(grid, 1);
    return grid;
}

namespace {

// A template because the two grid types are distinct classes that share only these method names.
template <typename Grid>
void FitColumns(Grid* grid)
{
    // The text width is measured over every row, the header included, and 8 pixels are added for
    // padding.
    for (int c = 0; c < grid->colCount(); ++c)
        grid->setColWidths(c, grid->textWidth(c, 0, grid->rowCount() - 1) + 8);
}

} // namespace

qw::FrozenStringGrid* TPupilForm::AddFrozenGrid(const char* name, int defaultColWidth)
{
    auto* grid = new qw::FrozenStringGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDefaultColWidth(defaultColWidth);
    grid->setDefaultRowHeight(20);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Body->addWidget(grid, 1);
    return grid;
}

void TPupilForm::AutoSizeColumns(qw::StringGrid* grid)
{
    FitColumns(grid);
}

void TPupilForm::AutoSizeColumns(qw::FrozenStringGrid* grid)
{
    FitColumns(grid);
}

void TPupilForm::WidenForColumns(qw::StringGrid* grid)
{
    // The width the grid needs: both frame edges, room for a vertical scroll bar, the sum of the
    // column widths and the row header when it is shown. For example, columns totalling 300 with a
    // 1-pixel frame and a 16-pixel scroll bar need 318; with 300 pixels of room inside the
    // margins, the window grows by 18.
    int needed = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < grid->colCount(); ++c)
        needed += grid->colWidths(c);
    if (!grid->verticalHeader()->isHidden())
        needed += grid->verticalHeader()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    if (needed <= room)
        return;
    int wide = width() + needed - room;
    if (const QScreen* s = screen())
        wide = std::min(wide, s->availableGeometry().width());
    resize(wide, height());
}

void TPupilForm::ReadMeasured(int pupilId, int num, HealthRules::TPeriodCells& cells, int col)
{
    qw::Query& q = dmData->qryGetParamValue;
    q.close();
    q.setParam(QStringLiteral("pStudentID"), pupilId);
    q.setParam(QStringLiteral("pNum"), num);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // `Period` gives the row index for the value's date, so values measured in the same period
        // share a row.
        const int p = cells.Period(q.value(QStringLiteral("resdate")).toDate());
        const int type = q.asInteger(QStringLiteral("paramtype"));
        if (type == 0)
            cells.SetText(p, col, HealthRules::AsText(q.value(QStringLiteral("intvalue"))));
        else if (type == 1)
            cells.SetText(p, col, HealthRules::FormatF(q.asDouble(QStringLiteral("floatvalue"))));
    }
    q.close();
}

void TPupilForm::LayOutPeriodRows(qw::StringGrid* grid, HealthRules::TPeriodCells& cells,
                                  const THealthPeriodList& periods, int minRows)
{
    // Period p goes to grid row p + 1 because row 0 is the header. The second callback is ignored
    // here.
    cells.LayOut([grid](int p, int col, const QString& t) { grid->setCells(col, p + 1, t); }, [](int, int, int) {});
    // For example, two periods with `minRows` 4 give 5 rows: the header and four period rows, two
    // of them empty.
    grid->setRowCount(std::max(int(periods.size()), minRows) + 1);
    for (std::size_t i = 0; i < periods.size(); ++i)
        grid->setCells(0, int(i) + 1, HealthRules::SeasonCaption(periods[i]->Period));
}

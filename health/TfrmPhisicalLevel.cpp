/*
 * Shows a pupil's physical development as a grid with one row per examination period: column 0
 * names the period and columns 1 to 8 hold the measured values and indices listed in kColumns.
 * FillLevel reads everything inside one dmData->Read and places each value by its date through
 * TPeriodCells. It then lays out the rows in time order. The profile button takes the selected
 * row's period, then fills and opens the shared profile chart dialog for it.
 */
#include "health/TfrmPhisicalLevel.h"

#include "health/HealthRules.h"
#include "health/TfrmPhisicProfile2010.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/DesignScale.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>

using namespace HealthRules;

TfrmPhisicalLevel* frmPhisicalLevel = nullptr;

namespace {

// Columns 1 to 8: a measured value by parameter number, or an index procedure.
struct LevelColumn {
    int col;
    int num;          // parameter number of a measured value, 0 for an index
    const char* sql;  // statement of an index
};

// Columns are read in this order. An entry with num 0 must carry sql, because its statement is
// loaded from it.
const LevelColumn kColumns[] = {
    {1, 1, nullptr},
    {2, 2, nullptr},
    {3, 3, nullptr},
    {4, 0, "select oresult, odate from vg_cp3(:p1) order by 2"},
    {5, 20, nullptr},
    {6, 0, "select oresult, odate from vg_cp5(:p1) order by 2"},
    {7, 0, "select oresult, odate from vg_cp6(:p1) order by 2"},
    {8, 0, "select oresult, odate from vg_cp7(:p1) order by 2"},
};

} // namespace

TfrmPhisicalLevel::TfrmPhisicalLevel(QWidget* owner)
    : TPupilForm(owner, QStringLiteral("Уровень физического развития"))
{
    setObjectName(QStringLiteral("frmPhisicalLevel"));
    resize(qw::scaled(600, 440));
    sgData = AddGrid("sgData", 9, 115);
    Button2 = new QPushButton(QStringLiteral("Профиль физического развития..."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    BottomPanel->insertWidget(0, Button2);
    connect(Button2, &QPushButton::clicked, this, &TfrmPhisicalLevel::Button2Click);
    // FormCreate; the tenth header lies beyond the nine columns and is never shown.
    const char* const headers[] = {"Период", "Длина тела, см", "Масса тела, кг", "Окр-ть грудной клетки, см",
                                   "ПУ, г/см", "ЖЕЛ, л", "ПСК правой, %", "ПСК левой, %", "ПСС, %",
                                   "Профиль физ. развития"};
    for (int c = 0; c < 10; ++c)
        sgData->setCells(c, 0, QString::fromUtf8(headers[c]));
    AutoSizeColumns();
    if (!frmPhisicalLevel)
        frmPhisicalLevel = this;
}

TfrmPhisicalLevel::~TfrmPhisicalLevel()
{
    if (frmPhisicalLevel == this)
        frmPhisicalLevel = nullptr;
}

void TfrmPhisicalLevel::FillLevel(int pupilId)
{
    sgData->clearRows(1);
    Periods.clear();
    TPeriodCells cells(Periods);
    // The layout step is a lambda so that both the normal path and the error path can place what
    // was read.
    auto layOut = [&] { LayOutPeriodRows(sgData, cells, Periods, 0); };
    try {
        dmData->Read([&] {
            ReadPupilHeader(pupilId);
            for (const LevelColumn& c : kColumns) {
                if (c.num) {
                    ReadMeasured(pupilId, c.num, cells, c.col);
                    continue;
                }
                // All index columns share one query object, so it is closed before its statement
                // is replaced for each column.
                qw::Query& q = dmData->qryGetCParamValue;
                q.close();
                q.setSql(QString::fromLatin1(c.sql));
                q.setParam(QStringLiteral("p1"), pupilId);
                q.open();
                for (q.first(); !q.eof(); q.next())
                    cells.SetText(cells.Period(q.value(QStringLiteral("odate")).toDate()), c.col,
                                  FormatF(q.asDouble(QStringLiteral("oresult"))));
                q.close();
            }
        });
    } catch (...) {
        layOut();
        throw;
    }
    // Rows in time order, whatever order the columns met the periods in.
    layOut();
    sgData->setRow(1);
    AutoSizeColumns();
}

void TfrmPhisicalLevel::Button2Click()
{
    const int row = sgData->row();
    // Row 0 is the header and row r is taken as Periods[r - 1]; a row outside the list does
    // nothing.
    if (row <= 0 || row - 1 >= int(Periods.size()))
        return;
    const THealthPeriod period = Periods[row - 1]->Period;
    // A chart's title is markup: the pupil's name is escaped to show as it stands.
    frmPhisicProfile2010->Chart1->chart()->setTitle((lblFIO->text() + QStringLiteral(", ") + lblBornDate->text()
                                                     + QStringLiteral(", ") + TdmData::PeriodCaption(period))
                                                        .toHtmlEscaped());
    // The profile points run from 0 to 5. The range is set before filling because FillProfile
    // keeps whatever range it finds.
    frmPhisicProfile2010->SetValueRange(0, 5);
    frmPhisicProfile2010->FillProfile(dmData->StudentId, period);
    frmPhisicProfile2010->exec();
}

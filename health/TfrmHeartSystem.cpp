/*
 * Fills a pupil window's grid with one row per examination period: passport age from the period
 * date query, then systolic and diastolic pressure and heart rate through ReadMeasured. Values are
 * collected in period cells first and laid out into the grid at the end.
 */
#include "health/TfrmHeartSystem.h"

#include "health/HealthRules.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/DesignScale.h"

using namespace HealthRules;

TfrmHeartSystem* frmHeartSystem = nullptr;

TfrmHeartSystem::TfrmHeartSystem(QWidget* owner)
    : TPupilForm(owner, QStringLiteral("Состояние сердечно-сосудистой системы"))
{
    setObjectName(QStringLiteral("frmHeartSystem"));
    resize(qw::scaled(620, 394));
    sgData = AddGrid("sgData", 6, 50);
    const char* const headers[] = {"Период", "Возраст, лет", "АДС, мм.рт.ст.", "АДД, мм.рт.ст.", "ЧСС, уд/мин",
                                   "Дополнительные обследования"};
    for (int c = 0; c < 6; ++c)
        sgData->setCells(c, 0, QString::fromUtf8(headers[c]));
    AutoSizeColumns();
    if (!frmHeartSystem)
        frmHeartSystem = this;
}

TfrmHeartSystem::~TfrmHeartSystem()
{
    if (frmHeartSystem == this)
        frmHeartSystem = nullptr;
}

void TfrmHeartSystem::FillHeartSystem(int pupilId)
{
    Periods.clear();
    sgData->clearRows(1);
    TPeriodCells cells(Periods);
    auto layOut = [&] { LayOutPeriodRows(sgData, cells, Periods, 1); };
    try {
        dmData->Read([&] {
            ReadPupilHeader(pupilId);
            qw::Query& a = dmData->qryGetCParamValue;
            a.close();
            // The shared query's statement is replaced here, so whatever statement it held before
            // is lost.
            a.setSql(QStringLiteral("select * from VG_GETMINMAXDATESINSEASON(:p1)"));
            a.setParam(QStringLiteral("p1"), pupilId);
            a.open();
            // Each record's omindate picks its period, and the age goes to column 1.
            for (a.first(); !a.eof(); a.next())
                cells.SetText(cells.Period(a.value(QStringLiteral("omindate")).toDate()), 1,
                              AsText(a.value(QStringLiteral("opassage1"))));
            a.close();
            for (int col = 2; col <= 4; ++col)
                ReadMeasured(pupilId, 23 + col, cells, col);  // 25 systolic, 26 diastolic, 27 pulse
        });
    } catch (...) {
        // Rows read before the error are still laid out, then the error is passed on to the
        // caller.
        layOut();
        throw;
    }
    layOut();
    AutoSizeColumns();
}

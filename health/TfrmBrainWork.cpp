/*
 * Fills a pupil window's grid with one row per correction test record read from the data module:
 * speed, quality and productivity, plus the date and its weekday when the record has a date. The
 * constructor sets the heading row once. Each fill clears the rows below the headings before
 * reading.
 */
#include "health/TfrmBrainWork.h"

#include "health/HealthRules.h"
#include "health/TdmData.h"
#include "platform/ui/StringGrid.h"
#include "platform/ui/DesignScale.h"

using namespace HealthRules;

TfrmBrainWork* frmBrainWork = nullptr;

TfrmBrainWork::TfrmBrainWork(QWidget* owner)
    : TPupilForm(owner, QStringLiteral("Динамика умственной работоспособности"))
{
    setObjectName(QStringLiteral("frmBrainWork"));
    resize(qw::scaled(640, 400));
    sgData = AddGrid("sgData", 6, 100);
    sgData->setFixedCols(2);
    const char* const headers[] = {"Дата обследования", "День недели", "Скорость работы", "Качество работы",
                                   "К-т продуктивности", "Тип работоспособности"};
    for (int c = 0; c < 6; ++c)
        sgData->setCells(c, 0, QString::fromUtf8(headers[c]));
    // The first window created becomes the shared frmBrainWork; later windows leave it alone, and
    // the destructor clears it only for that first window.
    if (!frmBrainWork)
        frmBrainWork = this;
}

TfrmBrainWork::~TfrmBrainWork()
{
    if (frmBrainWork == this)
        frmBrainWork = nullptr;
}

void TfrmBrainWork::FillBrainWork(int pupilId)
{
    sgData->clearRows(1);
    int k = 0;
    dmData->Read([&] {
        ReadPupilHeader(pupilId);
        qw::Query& q = dmData->qryGetBrainWork;
        q.close();
        q.setParam(QStringLiteral("iStudentID"), pupilId);
        q.open();
        // k is the record's grid row, so the first record lands in row 1 under the headings.
        for (q.first(); !q.eof(); q.next()) {
            ++k;
            sgData->setCells(2, k, AsText(q.value(QStringLiteral("oworkspeed"))));
            sgData->setCells(3, k, AsText(q.value(QStringLiteral("oquality"))));
            sgData->setCells(4, k, FormatF(q.asDouble(QStringLiteral("oproductivity"))));
            const QVariant date = q.value(QStringLiteral("odate"));
            if (!AsText(date).isEmpty()) {
                sgData->setCells(0, k, AsText(date));
                sgData->setCells(1, k, WeekdayName(date.toDate()));
            }
        }
        q.close();
    });
    // At least one body row is always kept: no records gives 2 rows, three records give 4.
    sgData->setRowCount(std::max(k + 1, 2));
    AutoSizeColumns();
}

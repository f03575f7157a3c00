#pragma once

#include "health/THealthPeriod.h"

#include <QDialog>
#include <QStringList>

class QChart;
class QChartView;
class QPieSeries;
class QPushButton;
namespace qw {
class Query;
}

// A pie of how the boys or the girls of a class are spread over levels in one period,
// from a grouped query of the data module (name, level, count).
class TfrmClassDiffPie : public QDialog {
    Q_OBJECT

public:
    TfrmClassDiffPie(qw::Query& query, const QString& yearSuffix, QWidget* owner = nullptr);

    QChartView* DBChart1 = nullptr;
    QChart* Chart = nullptr;
    QPieSeries* Series1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* btnDinamic = nullptr;
    QPushButton* Button3 = nullptr;

    QString FClassName;
    THealthPeriod FPeriod;
    // The title's lines as last set.
    QStringList TitleLines;

    // Fills the pie for a class, period and sex (1 girls, 2 boys). Throws on a database error.
    void ShowDistribution(int classId, const THealthPeriod& period, int sex);

public slots:
    void Button1Click();
    void Button2Click();

protected:
    qw::Query& m_query;

private:
    QString m_suffix;
};

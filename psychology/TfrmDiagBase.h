#pragma once

#include "psychology/ResultViews.h"

#include <QColor>
#include <QDialog>
#include <QList>

class QChart;
class QChartView;
class QPushButton;
class QValueAxis;
class QBarCategoryAxis;

// What the five chart windows share: a bar chart of one to five series over labelled
// categories with a fixed left axis, zoom by dragging, and the copy of the chart into a
// word-processor document. Each window fixes its own series and axis.
class TfrmDiagBase : public QDialog {
    Q_OBJECT

public:
    struct SeriesDef {
        QString title;
        QColor color;
    };
    struct AxisDef {
        double max;
        double step;
        QString format;  // as designed: "#,##0 %", "#,##0", or empty for plain numbers
    };

    TfrmDiagBase(QWidget* owner, const QList<SeriesDef>& series, const AxisDef& axis);

    QChartView* c;
    QPushButton* btnPrint;
    QPushButton* btnClose;

    QChart* chart() const;
    void SetTitle(const QString& text);
    QString Title() const;

    int SeriesCount() const { return int(m_series.size()); }
    QString SeriesTitle(int i) const;
    void SetSeriesTitle(int i, const QString& title);
    QColor SeriesColor(int i) const;
    // Adds a bar to series i at the category `label`.
    void AddPoint(int i, const QString& label, double value);
    QList<QPair<QString, double>> Points(int i) const;
    QStringList Categories() const { return m_labels; }

    double LeftAxisMin() const { return 0; }
    double LeftAxisMax() const { return m_axis.max; }
    double LeftAxisStep() const { return m_axis.step; }
    QString LeftAxisFormat() const { return m_axis.format; }
    void SetLeftAxisMax(double max);
    QValueAxis* leftAxis() const { return m_valueAxis; }

    // Caption, title, series titles, axis and points of a chart as the views build it.
    void Apply(const ResultViews::Chart& chart);
    // The chart drawn on white, as it goes to the clipboard and into the document.
    QImage ChartImage();

public slots:
    void btnPrintClick();
    // Escape closes the window as its close button does, with OK.
    void reject() override;

private:
    void Rebuild();

    struct SeriesData {
        SeriesDef def;
        QList<QPair<QString, double>> points;
    };
    QList<SeriesData> m_series;
    QStringList m_labels;
    AxisDef m_axis;
    QValueAxis* m_valueAxis = nullptr;
    QBarCategoryAxis* m_categoryAxis = nullptr;
};

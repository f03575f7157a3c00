#pragma once

#include "psychology/ResultViews.h"

#include <QList>
#include <QWidget>

class QLabel;
class QTableView;
class QToolButton;
class ResultRowsModel;

// A class or parallel result view: the title strip, header panels over the column groups,
// the read-only grid over the rows the main window left in query slot 2, and the chart
// buttons. The named views (TfrmResKlassB, TfrmResParalG, ...) fix which one it is.
class TfrmResultView : public QWidget {
    Q_OBJECT

public:
    TfrmResultView(QWidget* owner, ResultViews::Klass view);
    TfrmResultView(QWidget* owner, ResultViews::Paral view);

    QLabel* lb;
    QTableView* dbg;
    // The chart buttons, left to right (tags 1, 2, ...); one in a class view with a chart.
    QList<QToolButton*> chartButtons;

    bool isParal() const { return m_paral.has_value(); }
    ResultViews::Klass klass() const { return m_klass.value_or(ResultViews::Klass::B); }
    ResultViews::Paral paral() const { return m_paral.value_or(ResultViews::Paral::G); }
    const ResultViews::View& view() const;
    const ResultViews::Rows& rows() const;
    ResultRowsModel* model() const { return m_model; }

    // Shows the rows of query slot 2 (none when the slot is closed).
    void Refresh();
    void SetRows(const ResultViews::Rows& rows);
    // The chart of the button with the tag; the grid ends on the row it stood on.
    void SpeedButton1Click(int tag);

    static TfrmResultView* CreateKlass(ResultViews::Klass view, QWidget* owner);
    static TfrmResultView* CreateParal(ResultViews::Paral view, QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void LayoutPanels();
    // Columns as wide as their texts and headings need, a parallel's as wide as the grid
    // shown allows up to their designed width; then the heading panels over them.
    void FitColumns();
    // Columns that together run past the grid shown give up what their texts and headings
    // can spare.
    void NarrowToGrid();
    // The height of one row of heading panels before any heading needs more lines.
    int PanelLinesHeight() const;
    // The width a heading panel needs to show its text on the lines of its rows.
    int PanelWidth(const QWidget* panel, int rowSpan) const;
    // The width of the columns under a heading panel.
    int PanelWidthShown(const ResultViews::Panel& p) const;

    std::optional<ResultViews::Klass> m_klass;
    std::optional<ResultViews::Paral> m_paral;
    ResultRowsModel* m_model = nullptr;
    QWidget* m_header = nullptr;
    QList<QPair<ResultViews::Panel, QWidget*>> m_panels;
    int m_panelHeight = 0; // of one row of heading panels
    int m_headerRows = 0;
    bool m_fitting = false; // while FitColumns runs
};

#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// What the class and parallel result views show and chart: their statements, titles,
// columns and header panels, and the bar charts built from their rows. Free of widgets
// and of the database, so each view's rules can be tested on rows made up in a test.
namespace ResultViews {

// A result set as the views read it.
struct Rows {
    QStringList columns;
    QList<QVariantList> rows;

    int column(const QString& name) const;  // -1 when absent (case-insensitive)
    QVariant value(int row, const QString& name) const;
    QString text(int row, const QString& name) const { return value(row, name).toString(); }
    // A summary row of a class result: its ID is null.
    bool isSummary(int row) const { return value(row, QStringLiteral("ID")).isNull(); }
    // The first summary row whose SHORTNAME is `name`, or -1.
    int findSummary(const QString& name) const;
};

enum class Klass { B, T, G, V, P, M, S, SR, IOT };
enum class Paral { G, B, T, V, P, M, S };

struct Column {
    QString field;
    QString title;
    QString codeField;  // the category code that colours the cell in pupil rows
    QColor text;        // a fixed text colour, invalid for the usual one
};

// A header panel over the columns first..last of the grid, on header row `row`; a
// parallel view's panel may carry a chart button with its tag.
struct Panel {
    int row = 0;
    int first = 0;
    int last = 0;
    QString text;
    int rowSpan = 1;
    int button = 0;
};

struct View {
    QString procedure;
    QString block;  // the block named in the title: "Мотивация", ...
    QList<Column> columns;
    QList<Panel> panels;
    QString rowCodeField;  // colours every cell of a row (the trajectory view)
    bool titleRow = true;  // the grid shows its column titles
    QStringList legend;    // text lines beside the grid
};

const View& klassView(Klass v);
const View& paralView(Paral v);

QString klassTitle(Klass v, const QString& klass);
// The statement with the class bound as :KLASSID.
QString klassStatement(Klass v);
QString paralTitle(Paral v, const QString& paral);
// The statement with the parallel's number bound as :PARALNUM.
QString paralStatement(Paral v);

extern const QStringList ThinkingLevelNames;
extern const QStringList MemoryLevelNames;

// The chart windows.
enum class Diag { Diag, Diag1, Diag3, Diag4, Diag5 };

struct Point {
    QString label;
    int value = 0;
    bool operator==(const Point& o) const { return label == o.label && value == o.value; }
};

struct Series {
    QString title;  // empty keeps the window's own title of the series
    QList<Point> points;
};

struct Chart {
    Diag window = Diag::Diag;
    QString caption;
    QString title;
    double axisMax = 0;  // 0 keeps the window's own
    QList<Series> series;
};

// The chart of a class view's button, from its summary rows; nothing when the view has
// no chart or the last row is not a summary row. A summary row that is missing reads as 0.
std::optional<Chart> klassChart(Klass v, const Rows& rows);
// The chart of a parallel view's button with tag `button`.
Chart paralChart(Paral v, int button, const Rows& rows);
// The charts of the entry page's two buttons over the current result row.
Chart motivationChart(const std::function<QVariant(const QString&)>& value);
Chart anxietyChart(const std::function<QVariant(const QString&)>& value);

} // namespace ResultViews

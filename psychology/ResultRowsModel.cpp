/*
 * Serves a result view and its rows to Qt item views as a flat, read-only table. setRows replaces
 * the column layout and the data inside one model reset. rowCount and columnCount then report
 * those rows and the view's columns, and data reads each cell by its column's field name. The
 * background role goes through cellColor, which maps category codes to colours with
 * ResultScoring::categoryColor.
 */
#include "psychology/ResultRowsModel.h"

#include "psychology/ResultScoring.h"

#include <QApplication>
#include <QPalette>

ResultRowsModel::ResultRowsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ResultRowsModel::setRows(const ResultViews::View& view, const ResultViews::Rows& rows)
{
    // The view and the rows are swapped within one reset, so attached views never pair the new
    // columns with the old rows.
    beginResetModel();
    m_view = view;
    m_rows = rows;
    endResetModel();
}

int ResultRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int ResultRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_view.columns.size());
}

QColor ResultRowsModel::cellColor(int row, int column) const
{
    const QColor window = QApplication::palette().color(QPalette::Base);
    if (row < 0 || row >= m_rows.rows.size() || column < 0 || column >= m_view.columns.size())
        return window;
    // A view with a row code field colours whole rows from that one field, and this wins over any
    // per-column code. A row whose field is null keeps the base colour.
    if (!m_view.rowCodeField.isEmpty()) {
        const QVariant code = m_rows.value(row, m_view.rowCodeField);
        return code.isNull() ? window : ResultScoring::categoryColor(code, window);
    }
    const QString& codeField = m_view.columns[column].codeField;
    // Summary rows and columns without a code field keep the base colour.
    if (codeField.isEmpty() || m_rows.isSummary(row))
        return window;
    return ResultScoring::categoryColor(m_rows.value(row, codeField), window);
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rows.size() || index.column() >= m_view.columns.size())
        return {};
    const ResultViews::Column& c = m_view.columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = m_rows.value(index.row(), c.field);
        // Null cells show nothing; any other value is shown through its string conversion.
        return v.isNull() ? QVariant() : QVariant(v.toString());
    }
    case Qt::BackgroundRole:
        return cellColor(index.row(), index.column());
    case Qt::ForegroundRole:
        return c.text.isValid() ? QVariant(c.text) : QVariant();
    case Qt::TextAlignmentRole:
        // The name and group columns are left-aligned; every other column is centred.
        return c.field == QLatin1String("SHORTNAME") || c.field == QLatin1String("GRUPPANAME")
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant ResultRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_view.columns.size())
        return m_view.columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

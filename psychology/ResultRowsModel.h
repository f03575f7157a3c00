#pragma once

#include "psychology/ResultViews.h"

#include <QAbstractTableModel>

// The rows of a result view as a read-only table: the view's columns, cells of pupil rows
// coloured by their category codes, fixed text colours where the view has them.
class ResultRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultRowsModel(QObject* parent = nullptr);

    void setRows(const ResultViews::View& view, const ResultViews::Rows& rows);
    const ResultViews::Rows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The background of a cell: the colour of its code in a pupil row, the window colour
    // elsewhere.
    QColor cellColor(int row, int column) const;

private:
    ResultViews::View m_view;
    ResultViews::Rows m_rows;
};

#pragma once

#include "health/TdmData.h"
#include "platform/report/DataSource.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
namespace qw {
class FrozenStringGrid;
}

// One named value of a printed report.
struct TReportObject {
    QString Name;
    QVariant Value;
};

// The printed reports of vitagrid: the examination protocol of one pupil and the page of
// a room's environment conditions, both templates in the program's resources, with the
// values they print.
class TdmPrintReports : public QObject {
    Q_OBJECT

public:
    explicit TdmPrintReports(QObject* owner = nullptr);
    ~TdmPrintReports() override;

    // The protocol's values by name; names are unique (compared exactly).
    std::vector<std::unique_ptr<TReportObject>> Values;
    // The measurement date the room page prints; set before frReport1 runs.
    QDateTime MeasureDate;

    // The room's conditions, one page; its rows come from frRoomRows.
    qw::ReportTemplate frReport1;
    // The examination protocol.
    qw::ReportTemplate frReport2;
    // The rows of the room page as the room window shows them: CAPTION and VALUE.
    qw::MemoryDataSource frRoomRows;

    // What every unset protocol value prints.
    static const QString NoData;

    void DataModuleCreate();
    // Replaces the value of the item with the name, or appends a new item.
    void SetReportValue(const QString& name, const QVariant& value);
    void ClearReportValues();
    // The item's value, or "нет данных" when no item has the name.
    QVariant GetReportValue(const QString& name) const;

    // The room page's variable "ДатаЗамера": MeasureDate as a day count; other names are
    // left alone (false).
    bool frReport1GetValue(const QString& name, QVariant& value) const;
    // Every protocol variable asks the values.
    bool frReport2GetValue(const QString& name, QVariant& value) const;

    // A date-time as a day count from 30 December 1899, the time as the fraction of its
    // day: what a template formats back into the date.
    static double DateTimeToDays(const QDateTime& dateTime);

    // A card row the protocol prints and the variable it fills, in the order they are set.
    struct TProtocolLine {
        int Row;
        const char* Name;
    };
    static const std::vector<TProtocolLine>& ProtocolLines();
    // The column headed by the period's caption (the last when several are), 0 when none.
    static int ProtocolColumn(const QStringList& headings, const QString& period);
    // The period and the pupil's name, then each non-empty cell of the period's column of
    // a card given by its headings (row 0) and its cells.
    void SetProtocolValues(const QString& period, const QString& pupilName, const QStringList& headings,
                           const std::function<QString(int col, int row)>& cell);
    // The same from the grid of a filled individual card.
    void SetProtocolValues(const QString& period, const QString& pupilName, const qw::FrozenStringGrid& card);

    // The brush of a room value's cell: silver for "нет замера", red for "не
    // соответствует", none (the grid's colour) for any other text.
    static std::optional<TColor> RoomCellBrush(const QString& text);
    // The rows of the room page: (caption, value) as the room window shows them.
    void SetRoomRows(const QList<QPair<QString, QString>>& rows);

    // Prepares the pages of a report; throws qw::ReportError.
    qw::PreparedReport PrepareReport1();
    qw::PreparedReport PrepareReport2();
    // Prepares a report and shows it in the preview with print and PDF export; earlier
    // pages are not kept.
    void ShowReport1(QWidget* parent);
    void ShowReport2(QWidget* parent);
};

extern TdmPrintReports* dmPrintReports;

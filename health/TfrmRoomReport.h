#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QPainter;
class QPushButton;

namespace qw {
class StringGrid;
}

// The conditions measured in one school room on one date ("Паспорт класса"): a row per
// condition, values the database finds outside their norm on red, missing ones on grey,
// and their printed page.
class TfrmRoomReport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmRoomReport(QWidget* owner = nullptr);
    ~TfrmRoomReport() override;

    static constexpr int RowCount = 13;

    QLabel* Label1 = nullptr;
    QComboBox* cbRooms = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbDates = nullptr;  // each item holds its date
    qw::StringGrid* sgReport = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The school parameter group of the last OpenRoomReport.
    int FGroupId = 0;

    // Empties both lists and the values and lists the group's rooms; does not show the
    // window. Throws on a database error.
    void OpenRoomReport(int groupId);
    void ClearValues();
    void AutoSizeColumns();

    // A condition as its row shows it: the text, or "нет замера" when it was not measured.
    static QString ValueText(const QVariant& value);
    // The area per pupil, stored times 10000, in square metres in the general format
    // with the system's decimal separator; "нет замера" when it was not measured.
    static QString SquareText(const QVariant& value);

public slots:
    void cbRoomsChange(int index);
    void cbDatesChange(int index);
    void Button2Click();

private:
    void FormCreate();
    // Throws on a database error.
    void FillValues();
    void sgReportDrawCell(QPainter& painter, int col, int row, const QRect& rect);
};

extern TfrmRoomReport* frmRoomReport;

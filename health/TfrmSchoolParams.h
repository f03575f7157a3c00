#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class TSimpleParamHolder;

// The conditions of the school's rooms: a room and one of its measurement dates (or a new
// record), one panel per parameter of the group, and the save of the changed values.
class TfrmSchoolParams : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSchoolParams(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* cbRooms = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbDates = nullptr;
    QScrollArea* sbParams = nullptr;
    QWidget* sbParamsBox = nullptr;  // holds the panels, in creation order
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;

    int FGroupId = 0;

    // Resets the lists to "Новая информация" and the group's rooms, with no panels.
    // Throws on a database error.
    void OpenGroup(int groupId);
    void ClearParams();
    // Builds the panels for the chosen room and date, or empty ones for a new record.
    // Throws on a database error, leaving no panels.
    void LoadParams();
    // Writes the marked panels in one transaction; on an error nothing stays written and
    // the error is shown. Returns whether the save went through.
    bool SaveParams();
    QList<TSimpleParamHolder*> Params() const;

public slots:
    void cbRoomsChange(int index);
    void cbDatesChange(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The list of rooms read again, the panels left as they are (what was typed stays).
    void ReloadRooms();
    void ReadRooms();
    void ReadDates(const QString& room);
    // Chooses a room and date without the change handlers, then rebuilds the panels.
    void Reselect(const QString& room, const QDate& date);

    QStringList m_rooms;
    // The room record the panels show (0 for a new record) and its measurement date.
    int m_rootId = 0;
    QDate m_rootDate;
};

extern TfrmSchoolParams* frmSchoolParams;

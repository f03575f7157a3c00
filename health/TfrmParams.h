#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QGroupBox;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;
class TSimpleParamHolder;

// The dialog with one panel per parameter of a pupil's group.
class TfrmParams : public QDialog {
    Q_OBJECT

public:
    explicit TfrmParams(QWidget* owner = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QScrollArea* sbParams = nullptr;
    QWidget* sbParamsBox = nullptr;  // holds the panels, in creation order
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // Writes the panels on "Записать параметры"; the dialog closes only when it returns
    // true, so a refused save leaves every typed value in place for a correction.
    std::function<bool()> Save;

    // Frees every parameter panel.
    void ClearParams();
    // Takes a new panel into the scroll box, below the others.
    void AddParam(TSimpleParamHolder* panel);
    QList<TSimpleParamHolder*> Params() const;
};

extern TfrmParams* frmParams;

#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QPrinter;
class QPushButton;
class QPieSlice;
class QSpinBox;

// One pie of how a class is spread over the values of a report column, printed in as many
// copies as asked, each copy a print job of its own.
class TfrmClassGraph1 : public QDialog {
    Q_OBJECT

public:
    explicit TfrmClassGraph1(QWidget* owner = nullptr);
    ~TfrmClassGraph1() override;

    QChartView* Chart1 = nullptr;
    QChart* Chart = nullptr;
    QPieSeries* Series1 = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;

    // The printer the jobs go to; its set-up dialog runs before printing. Tests replace
    // the dialog.
    std::unique_ptr<QPrinter> Printer;
    std::function<bool(QPrinter&)> PrinterSetupDialog1;

    // Adds a slice: value, label and colour; the biggest slice stands out. Each slice's mark
    // shows its label and its share of the whole ("Средний 75%").
    void AddSlice(double value, const QString& label, const QColor& color);
    // The label a slice was added with, without its share.
    static QString SliceText(const QPieSlice* slice);
    void SetTitle(const QString& text);

signals:
    // Before each copy's job starts (copy counted from 1).
    void JobStarting(int copy);

public slots:
    void Button2Click();

private:
    void PrintChart();
};

extern TfrmClassGraph1* frmClassGraph1;

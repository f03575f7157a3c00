#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;
class QWidget;
class QFormLayout;

// The common property dialog of the model's items: one page of controls, a save button and
// a cancel button. The caller sets it up, fills it, shows it modally and on OK reads it back
// and saves; the dialog itself does not validate.
class TfrmKrv3Properties : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3Properties(QWidget* owner = nullptr);

    void SetIsNew(bool Value) { IsNew = Value; }
    // Fills the lookup lists and clears the inputs.
    virtual void InitDialog() = 0;

    QTabWidget* PC;
    QWidget* tsMain;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    // The layout of tsMain: label above each control, in the order added.
    QFormLayout* mainLayout() const { return m_layout; }
    void addRow(const QString& label, QWidget* control);

    bool IsNew = false;

private:
    QFormLayout* m_layout;
};

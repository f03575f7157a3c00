#pragma once

#include "model/ModelItems.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Names an intersubject programme and sets its education level. The frame that creates or
// edits a programme makes one for the call, loads it with SetItem and, after OK, reads the
// programme back from Item. Nothing is checked here: what the user left is saved as is.
class TfrmKrv3InterSubjectProp : public QDialog {
    Q_OBJECT

public:
    explicit TfrmKrv3InterSubjectProp(QWidget* owner = nullptr);

    void SetItem(const T3SubjectItem& Value);
    void FillEduLevels();

    // The programme being created (IsNew = 1) or edited, as the user changes it.
    T3SubjectItem Item;

    QLineEdit* leName;
    QLabel* Label2;
    QComboBox* cbEduLevel;
    QWidget* Panel1;
    QFrame* Bevel1;
    QPushButton* btnOk;
    QPushButton* Button2;

private slots:
    void leNameChange();
    void cbEduLevelChange();
};

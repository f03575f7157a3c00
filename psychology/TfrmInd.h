#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;

// The pupil's individual results page: edits bound to the current row of DM->ibqRes.
// Leaving an edit checks the value, derives the dependent values and category codes,
// stamps the stage's test date and colours the fields by their codes.
class TfrmInd : public QWidget {
    Q_OBJECT

public:
    explicit TfrmInd(QWidget* owner);

    QLabel* lb;
    QLabel* dbName;
    QDateEdit *dbeD1, *dbeD3, *dbeD4;
    QGroupBox *gbS, *gbB1, *gbT1, *gbB2, *gbT2, *gbV2, *gbP2, *gbMS2, *gbS2;
    QCheckBox *dbeSN, *dbeBN1, *dbeTN1, *dbeBN2, *dbeTN2, *dbeVN2, *dbePN2, *dbeMSN2, *dbeSN2;
    QLabel *dbtTIT1, *dbtTIT2;
    QFrame *sTIT1, *sTIT2;
    QToolButton* btnMotiv = nullptr;
    QToolButton* btnTrev = nullptr;
    QPlainTextEdit* dbmINFO;

    // The edit bound to a column ("BA1", "S", ...), or none.
    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }

    // Shows the current result row (or an empty, disabled page when there is none).
    void LoadRow();
    void RefreshColors();
    void ColorEdit(const QString& Name);
    void ColorShape(const QString& Name);

    // Runs the exit handler of the edit that has the focus, as leaving it would; false
    // when its value was refused.
    bool CommitPendingEntry();
    // The exit handler of the edit bound to `column`; false when the value was refused.
    bool FieldExit(const QString& column);

    // The width the four stages and the information take side by side. A page narrower
    // than that (a projector's screen) shows the information under the middle of the year.
    int ColumnsWidth() const;

    // The charts of the current row, saved or not; an empty value reads as 0.
    void btnMotivClick();
    void btnTrevClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* addEdit(class QFormLayout* form, const QString& column, const QString& label, bool readOnly = false);
    QCheckBox* addNoData(QGroupBox* group, class QVBoxLayout* layout, const QString& column);
    QDateEdit* addDate(class QVBoxLayout* layout, const QString& column);
    // Puts the information in a column of its own or under the middle of the year.
    void ArrangeColumns(bool sideBySide);
    void NoDataClick(QCheckBox* box);
    void RefuseLongNote(int length);
    void EnableBlock(QCheckBox* box);
    bool BeginEdit();
    bool Editing() const;
    QVariant CurrentValue(const QString& column) const;

    QHBoxLayout* m_columns = nullptr;
    QVBoxLayout* m_midColumn = nullptr;  // the middle of the year, and the information on a narrow page
    QGroupBox* m_stages[4] = {};  // start, middle and end of the year, the information
    QHash<QString, QLineEdit*> m_edits;
    QHash<QCheckBox*, QString> m_flags;
    QHash<QCheckBox*, QGroupBox*> m_blocks;
    QHash<QDateEdit*, QString> m_dates;
    QString m_info;  // the note as last accepted
    bool m_loading = false;
    bool m_inExit = false;
};

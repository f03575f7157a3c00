#pragma once

#include "psychology/ResultViews.h"

#include <QPoint>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QToolButton;
class QWidget;
class TfrmInd;
class TfrmResultView;

// The main window of ostrel: its own frame and title bar, the choice of parallel, class
// and pupil, and one result view at a time in the work area.
class TfrmMain : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QLabel* imTop;
    QLabel* lbCaption;
    QToolButton *btnMinimize, *btnRestore, *btnClose;
    QFrame *pnLeft, *pnRight;
    QWidget* pn;
    QComboBox* cbParal;
    QToolButton *sbP, *sbP1, *sbP2, *sbP3, *sbP4, *sbP5, *SpeedButton1;
    QWidget* gbKlass;
    QComboBox* cbKlass;
    QToolButton *sbG, *sbB, *sbT, *sbKlassV, *sbKlassP, *sbKlassM, *sbKlassS, *sbKlassSR, *sbKlassIOT;
    QWidget* gbUch;
    QToolButton *sbFirst, *spPrev;
    QLabel* DBText1;
    QComboBox* cbUch;
    QToolButton *sbNext, *sbLast, *sbInd, *sbSave;
    QToolButton* sbClose;
    QWidget* pnMain;
    QLabel* imBottom;
    QLabel* lbName;

    QWidget* CurrentFrame = nullptr;
    // The entry page when it is the view shown, else none.
    TfrmInd* IndFrame() const;
    // The class or parallel result view when it is the view shown, else none.
    TfrmResultView* ResultFrame() const;

    void SetWindowShape();
    // Makes `frame` the view of the work area.
    void ShowView(QWidget* frame);

public slots:
    void cbParalChange();
    // Fills the class list of the parallel as stored now; nothing is chosen.
    void ReadClasses();
    void cbKlassChange();
    void cbUchChange();
    void sbFirstClick();
    void spPrevClick();
    void sbNextClick();
    void sbLastClick();
    void sbIndClick();
    void sbSaveClick();
    // Closes the view shown; false when the save question ended in a refused save.
    bool sbCloseClick();
    // The class view buttons and the parallel buttons (tags 1-7).
    void OpenKlassView(ResultViews::Klass view);
    void sbPClick(int tag);
    // Titles and fills the class view shown for the chosen class.
    void ShowKlassResult();
    // Titles and fills the parallel view shown.
    void ShowParalResult();
    // Reads the chosen class's pupils anew in a fresh view of the data, staying on the
    // pupil shown when it is still there, else on the one now at its place.
    void PupilsChangedElsewhere();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void CentreOnScreen();
    void FitToView();
    void SelectPupil(int index);
    void ShowPupilNumber();

    bool m_dragging = false;
    QPoint m_dragStart;
    QSize m_centredSize;  // the size the window had when it was last centred
    int m_pupilIndex = -1;  // the pupil whose row the data module holds
};

extern TfrmMain* frmMain;

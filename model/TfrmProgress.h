#pragma once

#include <QWidget>

class QProgressBar;

// Progress of one exchange operation: a stay-on-top window in the middle of the screen
// without a close button, with a busy indicator and a bar that advances one step at a
// time. It is repainted after each step, as the operation processes no events meanwhile.
class TfrmProgress : public QWidget {
    Q_OBJECT

public:
    explicit TfrmProgress(const QString& Caption, int Maximum, QWidget* Parent = nullptr);

    QProgressBar* Animate1;
    QProgressBar* PB;

    void Start();
    void StepIt();
    void Finish();
};

// Shows a progress window for the lifetime of one operation and closes it on every way
// out, an exception included.
class ProgressScope {
public:
    ProgressScope(const QString& Caption, int Maximum);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void StepIt() { m_form->StepIt(); }
    void Finish() { m_form->Finish(); }
    TfrmProgress* form() const { return m_form; }

private:
    TfrmProgress* m_form;
};

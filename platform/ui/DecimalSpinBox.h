#pragma once

#include <QDoubleSpinBox>

namespace qw {

// A spin box for numbers with a fractional part that takes "." and "," (the keypad's key
// too) as the decimal separator whatever the language of the workstation: a school types
// both. The number is shown with the separator of the box's locale.
class DecimalSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;

private:
    QString NormalizedSeparators(QString text) const;
};

} // namespace qw

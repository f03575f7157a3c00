#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace qw {

// Holds a text box to the length of the column it is stored in, so that the database never
// has a text too long to refuse. What is typed or pasted past the limit is not taken in, and
// the box says so in a tip beside the cursor; the text already there stays as it was.
void limitText(QLineEdit* edit, int maxLength);
void limitText(QPlainTextEdit* edit, int maxLength);

// The tip shown when a text box did not take in what went past its limit.
QString textLimitTip(int maxLength);

} // namespace qw

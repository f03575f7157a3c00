#pragma once

#include <QString>
#include <QVariant>

#include <functional>

// The completeness rules of a pupil's result row, applied before it is written: a block
// whose "no data" flag is "1" is emptied; any other block must have every required column
// filled. Blocks are taken stage 1 then stage 2 (motivation, anxiety, self-esteem,
// attention, memory, thinking), then readiness; the first incomplete block stops the check.
namespace SavingRules {

using Getter = std::function<QVariant(const QString&)>;
using Setter = std::function<void(const QString&, const QVariant&)>;

// The message of the first incomplete block, or an empty string when the row may be
// written. Blocks emptied before the stop stay emptied through `set`.
QString check(const Getter& get, const Setter& set);

} // namespace SavingRules

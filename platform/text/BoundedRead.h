#pragma once

#include <QByteArray>
#include <QIODevice>

#include <optional>

namespace qw {

// Reads the rest of an open device in steps, never holding more than limit + 1 step's
// bytes: the limit holds whatever size() says (files under /proc, pipes and devices
// report 0), and no buffer of the limit's size is taken for a small file. Empty
// optional when the device holds more than limit bytes. A read error ends the read;
// the device's errorString() tells it.
std::optional<QByteArray> readBounded(QIODevice& device, qint64 limit);

} // namespace qw

#pragma once

#include <exception>

namespace qw {

// Ends the current operation without a message, as when the user cancels it; the
// application's event loop swallows it.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

} // namespace qw

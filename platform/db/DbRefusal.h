#pragma once

#include "platform/db/DbError.h"

#include <QString>

namespace qw {

// What the engine refused, told apart by its status codes (never by its English text).
enum class Refusal {
    Other,          // anything not below: the engine's text is all there is
    OwnWords,       // a refusal the database raised with its own (Russian) words
    Network,        // the server cannot be reached
    ConnectionLost, // the connection broke or the server shut down while working
    NoAnswer,       // the server took the connection but did not answer in time
    Login,          // user name or password not accepted
    NoRight,        // the user lacks a right on an object
    ReadOnlyFile,   // the database file may not be written
    NoAccess,       // the database file may not be opened at all
    NoFile,         // the database file does not exist
    NoSpace,        // the disk is full
    TooLong,        // a text longer than its field
    Duplicate,      // a value a unique key already holds
    MissingTarget,  // a reference to a row that no longer exists
    StillReferenced,// a row others still refer to
    Conflict,       // another connection changed or holds the row
};

// A refusal because a connection broke (ConnectionLost, Network) also tells the
// connections to find out whether theirs is lost (Database::noteConnectionTrouble).
Refusal refusalOf(const DbError& error);

// One Russian sentence saying what was refused and why ("Текст длиннее, чем вмещает поле:
// не более 255 знаков."); for a refusal in the database's own words those words.
QString refusalSentence(const DbError& error);

// The sentence, then the engine's text below it as detail; this layer's own errors, which
// carry no engine status, as they stand.
QString refusalText(const DbError& error);

// The same for any exception: a DbError as above, any other by its what().
QString refusalText(const std::exception& error);

} // namespace qw

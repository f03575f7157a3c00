#pragma once

// The longest texts the model database stores, by the domains of its tables
// (databases/model/01-tables.sql): a text box of a dialog holds no more than its column, so
// that a save is never refused for a text too long. A test compares these with the columns.
namespace Krv3TextLength {

// DM_NAME: names and wordings of every item, a unit's comments, a learning action's methods,
// a system's and a curriculum's descriptions, a thematic plan's programme and textbooks.
constexpr int Name = 2000;
// DM_SHORTNAME: a thematic plan's teacher and the teacher's category.
constexpr int ShortName = 250;

} // namespace Krv3TextLength

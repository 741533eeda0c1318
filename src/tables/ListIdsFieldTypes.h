#pragma once
// The numbers the data travels with that mean something to the client: the
// list ids of the data table that carry no records but settings, definitions
// and registers, and the kinds of a list's fields. Plain ints, because the
// values are stored and compared as numbers and written into SQL text.

namespace tables {

// Rows of the data table with these list ids arrive like records and are read
// as something else.
namespace listid {
constexpr int CompanySettings = 99995;   // key in Text1, number in Zahl1, text in Memo1
constexpr int ParentDefinitions = 99996; // read through the parent-definition view
constexpr int ListFunctions = 99997;     // PAR_ID: the list that offers the function
constexpr int FileRegister = 99998;      // the server's register of record files
constexpr int DropDownValues = 99999;    // value in Text1, PAR_ID: the drop-down key
} // namespace listid

// The kind of a field (its definition's PFD_FeldTyp), which picks its editor
// frame, its input filter and how its value is shown and stored.
namespace fieldtype {
constexpr int Text = 1;
constexpr int Memo = 2;
constexpr int Integer = 3;
constexpr int Decimal = 4;
constexpr int Date = 5;
constexpr int DateTime = 6;
constexpr int Address = 7;
constexpr int Phone = 8;
constexpr int Email = 9;
constexpr int Web = 10;
constexpr int LongText = 11;
constexpr int Time = 12;
} // namespace fieldtype

} // namespace tables

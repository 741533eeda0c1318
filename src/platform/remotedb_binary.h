#pragma once
// The binary form of a row answer of the remote-database protocol. A data
// page is 2000 rows of 24 scrambled texts, each upper-case hex; as JSON that
// is megabytes of text that the host compresses and the client inflates and
// scans again. This form carries those texts as their raw bytes and every
// other cell with a tag, so the page is about half as large, needs no
// compression and is read without scanning for quotes and escapes.
//
// A client asks for it with the request header
//     Accept: application/x-sorvanto-rows, application/json
// on a statement of mode "rows"; the host answers it with that Content-Type,
// or with the JSON answer as before (errors, exec statements, a host that
// does not know the form). Layout, integers little-endian, "varint" an
// unsigned LEB128 of at most 10 bytes:
//   magic        4 bytes 0x89 'S' 'R' 'W'
//   version      1 byte (kBinaryVersion)
//   rowsAffected varint, zigzag
//   columns      varint n, then n names (varint length + UTF-8)
//   kinds        n bytes: 0 null, 1 int, 2 float, 3 text, 4 blob, 5 mixed
//                (the column kinds of the JSON answer's "types")
//   rows         4 bytes row count, then row after row, n cells each
//   cell         tag byte, then:
//                  0 null, 1 false, 2 true
//                  3 integer: varint, zigzag
//                  4 double: 8 bytes IEEE 754 (always finite)
//                  5 text: varint length + UTF-8
//                  6 hex text: varint length + bytes; the text is these
//                    bytes as upper-case hex, two digits per byte
//                  7 blob: varint length + bytes
// The body ends with the last cell. Cells read back with exactly the
// values of the JSON answer of the same rows (wire::decodeCell): a
// date-time is its text, a double that is not finite is null, a whole
// double of a column that is not "float" reads as an integer.

#include "platform/remotedb_result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace platform::remotedb::wire {

inline constexpr char kBinaryMediaType[] = "application/x-sorvanto-rows";
inline constexpr int kBinaryVersion = 1;

// Whether a body starts as a binary answer does (no JSON text does).
bool isBinaryResult(const QByteArray &body);
// Reads a binary answer. False when it is not one or is cut short, malformed
// or followed by anything; out is then unspecified. A text of bad UTF-8 is
// read with U+FFFD in its place and logged, as the JSON reader does.
bool readBinaryResult(const QByteArray &body, Result &out);

// Writes a binary answer cell by cell, row after row, each row exactly as
// many cells as there are columns. The column kinds follow from the cells
// as wire::columnKind finds them and are filled in by finish().
class BinaryWriter {
public:
    BinaryWriter(std::string &out, const QStringList &columns, int rowsAffected);

    void null();
    void boolean(bool v);
    void integer(qint64 v);
    // Not finite: null, as in the JSON answer (the column still counts as float).
    void real(double v);
    // A lone surrogate has no UTF-8 form: it goes as U+FFFD, as in the JSON answer.
    void text(const QString &v);
    void utf16Text(std::u16string_view v);
    void blob(const char *data, size_t size);
    // A cell from a QVariant, kinds as wire::encodeCell takes them.
    void cell(const QVariant &v);

    // Completes the answer; false when the last row is not complete or the
    // rows are beyond what the count holds.
    bool finish();

private:
    void tag(unsigned char t, int kind);
    void varint(quint64 v);
    void weiter();

    std::string &m_out;
    size_t m_spalten;
    size_t m_spalte = 0;
    quint64 m_zeilen = 0;
    size_t m_artenAb = 0;  // where the kinds are in m_out
    int m_artVorgabe = -1; // the next cell's kind, when cell() knows it better than its form
    std::string m_arten;   // per column: 0 null, 1 int, 2 float, 3 text, 4 blob, 5 mixed
    std::string m_utf8;    // a text's UTF-8, before its length is written
};

} // namespace platform::remotedb::wire
